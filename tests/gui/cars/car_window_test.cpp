/*
 * Tests the car selection dialog against a table loaded from Car.ini text by the CarTest fixture,
 * which records the current car at every CarChanged broadcast. The dialog edits copies of the
 * cars; those copies reach the selection's table, the broadcast and the written file only when OK
 * is clicked, never on cancel. open() builds a new window each time from the selection as it then
 * stands, with the delete question answered by a fixed value. listed() renders the list with bold
 * rows marked "*", and type() feeds a field one character at a time so its validators see each
 * keystroke.
 */
#include "gui/cars/car_fields_panel.h"
#include "gui/cars/car_number_field.h"
#include "gui/cars/car_window.h"
#include "gui/cars/polarity_strip.h"

#include "car_test_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace harvik::gui {
namespace {

using ruler::CarField;
using ruler::CarRecord;

// Нива is the default and will show bold; only Лада has an idle speed (850), so the first row
// shows a filled field and an empty one.
constexpr std::string_view kTwoCars = "[Лада]\nCylinderOrder=1-3-4-2\nRpmIdle=850\n"
                                      "[Нива]\nCylinderOrder=1-2-4-3\nDefault=1\n";

class CarWindowTest : public test::CarTest {
protected:
    // The window with the delete question answered by `answer` (and the questions recorded).
    CarWindow& open(bool answer = true) {
        // emplace destroys any window from an earlier open() before building the new one, so a
        // second call in one test starts from the selection's current state and not from the
        // previous window's edits.
        window_.emplace(selection, nullptr, [this, answer](QWidget*, const QString& question) {
            questions << question;
            return answer;
        });
        return *window_;
    }
    QStringList listed() const {
        QStringList rows;
        for (int i = 0; i < window_->list()->count(); ++i) {
            const QListWidgetItem* item = window_->list()->item(i);
            rows << item->text() + (item->font().bold() ? "*" : "");
        }
        return rows;
    }
    // Types over the field's text, one key per character (Cyrillic too).
    static void type(QLineEdit* field, const QString& text) {
        // Selecting everything first makes the typed text replace the field's contents instead of
        // being inserted into them.
        field->selectAll();
        for (const QChar c : text) {
            // Key_unknown with the character as the event text makes the line edit insert that
            // text, which also works for Cyrillic letters that have no key code of their own.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
    }

    std::optional<CarWindow> window_;
    QStringList questions;
};

TEST_F(CarWindowTest, ShowsCopiesWithTheDefaultInBoldAndTheCurrentCarSelected) {
    load(kTwoCars);
    CarWindow& w = open();
    EXPECT_EQ(w.windowTitle(), "Выбор автомобиля");
    EXPECT_EQ(listed(), (QStringList{"Лада", "Нива*"}));
    EXPECT_EQ(w.list()->currentRow(), 0); // no current car yet: the first
    EXPECT_EQ(w.fields()->description()->text(), "Лада");
    EXPECT_EQ(w.fields()->numberField(CarField::IdleRpm)->text(), "850");
    EXPECT_EQ(w.fields()->numberField(CarField::IdleTolerance)->text(), ""); // not given
    // A car with no Vvt entry shows the tristate box partially checked, the state that stands for
    // not given (see kVvtNotGiven below).
    EXPECT_EQ(w.fields()->vvt()->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(w.defaultButton()->isEnabled());
    EXPECT_FALSE(w.defaultButton()->isChecked());
    // The first row cannot move up; after choosing the second car, the last row cannot move down.
    EXPECT_FALSE(w.upButton()->isEnabled());

    // Choosing Нива as current and reopening shows that the window selects the current car rather
    // than always the first row.
    selection.choose(selection.table().cars[1]);
    CarWindow& again = open();
    EXPECT_EQ(again.list()->currentRow(), 1);
    EXPECT_TRUE(again.defaultButton()->isChecked());
    EXPECT_FALSE(again.downButton()->isEnabled());
}

TEST_F(CarWindowTest, AnEmptyTableLeavesEveryFieldEmptyAndDisabled) {
    load();
    CarWindow& w = open();
    EXPECT_EQ(w.list()->count(), 0);
    EXPECT_FALSE(w.fields()->isEnabled());
    // findChild returns the first label in the panel, enough to show that the captions are
    // disabled along with the fields.
    EXPECT_FALSE(w.fields()->findChild<QLabel*>()->isEnabled()); // captions grey
    EXPECT_EQ(w.fields()->description()->text(), "");
    EXPECT_FALSE(w.deleteButton()->isEnabled());
    EXPECT_FALSE(w.defaultButton()->isEnabled());
    w.okButton()->click();
    EXPECT_TRUE(broadcasts.empty()); // OK without a selected car changes no car
}

TEST_F(CarWindowTest, ANewCarSavedWithoutEditingIsWrittenWithNothingGiven) {
    load();
    CarWindow& w = open();
    w.addButton()->click();
    // A car added without a description is listed as "…", and that text also becomes its section
    // name in the file.
    EXPECT_EQ(listed(), QStringList{"…"});
    EXPECT_TRUE(w.fields()->isEnabled());
    w.okButton()->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    ASSERT_EQ(broadcasts.size(), 1u);
    EXPECT_EQ(broadcasts[0], CarRecord{});
    // Numeric fields with no value are written as -1 and an ungiven Vvt as 2; the polarity
    // defaults to "--++" even though no order was given.
    EXPECT_EQ(writtenFile(), "[…]\nIgnitionType=0\nCylinderOrder=\nSparkPolar=--++\n"
                             "ToothCount=-1\nToothSkip=-1\nToothTdp=-1\nValveCount=-1\nVvt=2\n");
}

TEST_F(CarWindowTest, EditsReachTheTableOnlyWithOk) {
    load(kTwoCars);
    const ruler::CarTable before = selection.table();
    struct Flow {
        const char* name;
        bool ok;
    };
    // Cancel runs first, so after it the table and broadcasts must still be untouched; only the OK
    // run adds the third car.
    for (const Flow flow : {Flow{"Отмена", false}, Flow{"OK", true}}) {
        CarWindow& w = open();
        w.addButton()->click();
        CarFieldsPanel& f = *w.fields();
        // Adding a car puts the focus in the description so typing can start at once.
        EXPECT_EQ(w.focusWidget(), f.description()) << flow.name;
        type(f.description(), "Газель | 3302 | УМЗ-4216 | 2012");
        type(f.numberField(CarField::IdleRpm), "400"); // below the range: 500
        // A comma is accepted as the decimal separator: "12,5" is stored as 12.5.
        type(f.numberField(CarField::SparkAngle), "12,5");
        type(f.numberField(CarField::ToothCount), "60");
        type(f.numberField(CarField::ToothSkip), "2");
        type(f.numberField(CarField::ToothTdp), "20");
        type(f.numberField(CarField::OC), "-95"); // -90
        type(f.numberField(CarField::ValveCount), "4");
        f.ignition()->setCurrentIndex(2);
        f.vvt()->setCheckState(Qt::Checked);
        f.firingOrder()->setEditText("1-5-3-6-2-4");
        EXPECT_EQ(listed().last(), "Газель | 3302 | УМЗ-4216 | 2012") << flow.name;
        (flow.ok ? w.okButton() : w.cancelButton())->click();
        if (!flow.ok) {
            EXPECT_EQ(selection.table(), before);
            EXPECT_TRUE(broadcasts.empty());
        }
    }
    // Three cars: the two loaded plus the one from the OK run; the cancelled one left no trace,
    // and the default stays on Нива at index 1.
    ASSERT_EQ(selection.table().cars.size(), 3u);
    EXPECT_EQ(selection.table().defaultIndex, 1);
    const CarRecord& added = selection.table().cars[2];
    EXPECT_EQ(added.description, "Газель | 3302 | УМЗ-4216 | 2012");
    EXPECT_EQ(added.idleRpm, 500);
    EXPECT_EQ(added.sparkAngle, 12.5);
    EXPECT_EQ(added.OC, -90);
    EXPECT_EQ(added.ignition, ruler::IgnitionType::Dis);
    EXPECT_EQ(added.firingOrder, "1-5-3-6-2-4");
    // Six signs are stored for the six-cylinder order typed with ignition index 2 (Dis), though
    // the strip was never clicked.
    EXPECT_EQ(added.sparkPolarity, "--++--");
    EXPECT_EQ(added.vvt, 1);
    EXPECT_EQ((std::array{added.toothCount, added.toothSkip, added.toothTdp, added.valveCount}),
              (std::array{60, 2, 20, 4}));
    ASSERT_EQ(broadcasts.size(), 1u);
    EXPECT_EQ(broadcasts[0], added);
    EXPECT_NE(writtenFile().find("[Газель | 3302 | УМЗ-4216 | 2012]\nRpmIdle=500\n"),
              std::string::npos);
}

TEST_F(CarWindowTest, FieldsShowWhatTheyStoredAndEmptyMeansNotGiven) {
    load(kTwoCars);
    CarWindow& w = open();
    CarNumberField* idle = w.fields()->numberField(CarField::IdleRpm);
    // 2000 is above the idle field's range; the value is clamped to 1500 only when editing
    // finishes, not while typing.
    type(idle, "2000");
    emit idle->editingFinished();
    EXPECT_EQ(idle->text(), "1500");
    idle->clear();
    QTest::keyClick(idle, Qt::Key_Backspace);
    // Emitting textEdited on the now empty field stores NaN, which stands for not given.
    emit idle->textEdited(idle->text());
    EXPECT_TRUE(std::isnan(w.copies().cars[0].idleRpm));
    // Letters and signs a field cannot hold are refused while typing.
    CarNumberField* teeth = w.fields()->numberField(CarField::ToothCount);
    // The minus, the letter and the point are refused key by key, so of "-6x0.5" only the digits
    // 6, 0 and 5 remain.
    type(teeth, "-6x0.5");
    EXPECT_EQ(teeth->text(), "605");
    w.fields()->vvt()->setCheckState(Qt::PartiallyChecked);
    EXPECT_EQ(w.copies().cars[0].vvt, ruler::kVvtNotGiven);
}

TEST_F(CarWindowTest, AnInvalidFiringOrderTurnsTheFrameRedAndIsNotStored) {
    load(kTwoCars);
    CarWindow& w = open();
    QComboBox* order = w.fields()->firingOrder();
    order->lineEdit()->clear();
    QTest::keyClicks(order->lineEdit(), "1-2-2a");
    EXPECT_EQ(order->currentText(), "1-2-2"); // letters refused
    // "1-2-2" survives the character filter but not as an order: the frame turns red and the copy
    // keeps the last order that passed.
    EXPECT_TRUE(w.fields()->orderFrameRed());
    EXPECT_EQ(w.copies().cars[0].firingOrder, "1-2"); // the last order typed that passed
    QTest::keyClick(order->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(order->lineEdit(), "3");
    EXPECT_FALSE(w.fields()->orderFrameRed());
    EXPECT_EQ(w.copies().cars[0].firingOrder, "1-2-3");
    // Typing is not completed from the list (this would become "1-2-3-4-5-6").
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    order->lineEdit()->setFocus();
    order->lineEdit()->clear();
    QTest::keyClicks(order->lineEdit(), "1-2-3-4-5");
    EXPECT_EQ(order->currentText(), "1-2-3-4-5");
    EXPECT_EQ(w.copies().cars[0].firingOrder, "1-2-3-4-5");
    // Item 0 is the empty entry, so each firing order sits one index later than in the car menu's
    // list: "1-3-4-2" is item 4 here.
    order->setCurrentIndex(0); // the empty entry passes
    EXPECT_FALSE(w.fields()->orderFrameRed());
    EXPECT_EQ(w.copies().cars[0].firingOrder, "");
    EXPECT_EQ(order->itemText(4), "1-3-4-2");
}

TEST_F(CarWindowTest, PolaritiesShowForDisOnlyAndToggleByClick) {
    load(kTwoCars);
    CarWindow& w = open();
    w.show();
    CarFieldsPanel& f = *w.fields();
    PolarityStrip* strip = f.polarities();
    EXPECT_FALSE(strip->isVisible());
    // Ignition index 2 is the Dis type (see the added car above), the only one for which the strip
    // is visible.
    f.ignition()->setCurrentIndex(2);
    ASSERT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->signs(), "--++");
    f.firingOrder()->setEditText("1-5-3-6-2-4");
    EXPECT_EQ(strip->signs(), "--++--");
    EXPECT_EQ(strip->label(1)->text(), "-");
    // Each sign's label is as wide as the text "5-" in the strip's font.
    EXPECT_EQ(strip->label(1)->width(),
              strip->fontMetrics().horizontalAdvance(QStringLiteral("5-")));
    // A click turns the sign over; "+" is drawn red and "-" blue, and the copy changes at once to
    // "-+++--".
    QTest::mouseClick(strip->label(1), Qt::LeftButton);
    EXPECT_EQ(strip->label(1)->text(), "+");
    EXPECT_EQ(strip->label(1)->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(strip->label(0)->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(w.copies().cars[0].sparkPolarity, "-+++--");
    // A shorter order shows fewer signs but keeps the others for a longer one.
    f.firingOrder()->setEditText("1-2");
    EXPECT_EQ(strip->signs(), "-+");
    EXPECT_EQ(w.copies().cars[0].sparkPolarity, "-+++--");
    f.ignition()->setCurrentIndex(1);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(w.copies().cars[0].sparkPolarity, "-+++--");
}

TEST_F(CarWindowTest, DeletingAsksFirst) {
    load(kTwoCars);
    // The No run keeps both cars and still clicks OK; the Yes run deletes Лада. The question is
    // asked once in each run, so two identical questions are recorded.
    for (bool answer : {false, true}) {
        CarWindow& w = open(answer);
        w.list()->setCurrentRow(0);
        w.deleteButton()->click();
        EXPECT_EQ(listed(), answer ? QStringList{"Нива*"} : (QStringList{"Лада", "Нива*"}));
        w.okButton()->click();
    }
    EXPECT_EQ(questions, QStringList(2, "Вы действительно хотите удалить автомобиль \"Лада\"?"));
    // With Лада gone, Нива moves to index 0 and stays default, and OK makes it the current car.
    EXPECT_EQ(selection.table().defaultIndex, 0);
    EXPECT_EQ(selection.current().description, "Нива");
}

TEST_F(CarWindowTest, TheDefaultMarkTogglesAndFollowsTheCarWhenMoved) {
    load(kTwoCars);
    CarWindow& w = open();
    w.list()->setCurrentRow(1);
    // Clicking the default button on the car already marked clears the mark, leaving no default
    // car.
    w.defaultButton()->click(); // the marked car again: no default car
    EXPECT_EQ(listed(), (QStringList{"Лада", "Нива"}));
    EXPECT_FALSE(w.defaultButton()->isChecked());
    w.list()->setCurrentRow(0);
    w.defaultButton()->click();
    EXPECT_EQ(listed(), (QStringList{"Лада*", "Нива"}));
    // Moving a row down keeps it selected and carries the bold mark with it, so Лада is still
    // default at row 1.
    w.downButton()->click();
    EXPECT_EQ(listed(), (QStringList{"Нива", "Лада*"}));
    EXPECT_EQ(w.list()->currentRow(), 1);
    EXPECT_EQ(w.fields()->description()->text(), "Лада");
    w.upButton()->click();
    // After moving back up, OK stores Лада as default at index 0, written as Default=1 at the end
    // of its section.
    w.okButton()->click();
    EXPECT_EQ(selection.table().defaultIndex, 0);
    EXPECT_NE(writtenFile().find("[Лада]\nRpmIdle=850\nIgnitionType=0\nCylinderOrder=1-3-4-2\n"
                                 "SparkPolar=--++\nToothCount=-1\nToothSkip=-1\nToothTdp=-1\n"
                                 "ValveCount=-1\nVvt=2\nDefault=1\n"),
              std::string::npos);
}

TEST_F(CarWindowTest, DescriptionsThatWouldBreakTheFileAreRefusedWhileTyping) {
    load(kTwoCars);
    CarWindow& w = open();
    QLineEdit* description = w.fields()->description();
    // The semicolon and the square brackets are dropped while typing, and the copy and the list
    // row follow the cleaned text at once.
    type(description, ";Лада [2107]");
    EXPECT_EQ(description->text(), "Лада 2107");
    EXPECT_EQ(w.copies().cars[0].description, "Лада 2107");
    EXPECT_EQ(listed().first(), "Лада 2107");
}

} // namespace
} // namespace harvik::gui
