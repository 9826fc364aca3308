// Harvik: the desktop application.
#include "acquisition/sidecar.h"
#include "app/car_selection.h"
#include "app/command_line.h"
#include "connection/transport_choice.h"
#include "gui/analysis/comparison_window.h"
#include "gui/analysis/efficacy_window.h"
#include "gui/analysis/sec_options_keeper.h"
#include "gui/first_start.h"
#include "gui/fonts/app_fonts.h"
#include "gui/recordings/comment_module.h"
#include "gui/recordings/recording_commands.h"
#include "gui/scope/interrupted_recording.h"
#include "gui/scope/oscilloscope_window.h"
#include "gui/scope/scope_analysis_source.h"
#include "gui/shell/device_controller.h"
#include "gui/shell/hint_filter.h"
#include "gui/shell/main_window.h"
#include "recordings/signal_record.h"
#include "sensors/catalogue_set.h"
#include "util/app_paths.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include <cstdio>

int main(int argc, char** argv) {
    // The application object must exist before fonts, style, translator or any widget are set up.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Harvik"));
    harvik::gui::useProgramFonts();
    // QApplication takes ownership of the style object, so it is never deleted here.
    application.setStyle(new harvik::gui::HintTimingStyle);
    // The program speaks Russian: the toolkit's own texts (message-box buttons, file dialogs)
    // too, whatever the system's language.
    QTranslator toolkitTexts;
    // When the translation file is not found, the toolkit's texts stay untranslated. toolkitTexts
    // lives until main returns, which outlasts the event loop.
    if (toolkitTexts.load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkitTexts);

    std::vector<std::string> args;
    // mid(1) drops the program name.
    for (const QString& a : QApplication::arguments().mid(1))
        args.push_back(a.toStdString());
    auto commandLine = harvik::app::parseCommandLine(args);
    if (!commandLine) {
        std::fprintf(stderr, "harvik: %s\n", commandLine.error().c_str());
        // A bad command line ends the program with status 2 before any window is made.
        return 2;
    }
    const harvik::app::CommandLine options = commandLine.value();
    const auto paths = harvik::resolveAppPaths(QApplication::applicationDirPath().toStdString(),
                                               harvik::processEnvironment());

    // A folder that cannot be made is only reported; start-up continues.
    if (auto folders = harvik::ensureDirectories(paths); !folders)
        std::fprintf(stderr, "harvik: %s\n", folders.error().c_str());
    // The sensor, logic-probe and option catalogues, shared by every window.
    auto loadedCatalogues = harvik::sensors::CatalogueSet::load(paths.dataDir, paths.factoryDir);
    // Loading problems are kept in loadedCatalogues.messages and shown once the main window is up.
    harvik::sensors::CatalogueSet& catalogues = loadedCatalogues.set;

    // The one current recording, with the swap file this instance owns for its live runs.
    harvik::SignalRecord record;
    // If the claim fails, the record has no swap slot and the error is shown after the window
    // appears.
    auto slot = harvik::SwapFileSlot::claim(paths.dataDir);
    if (slot)
        record.setSwapSlot(std::move(slot.value()));

    harvik::gui::DeviceController device;
    // These stay null until the window and panels are made. The hooks capture the pointers by
    // reference, so they see the later assignments.
    harvik::gui::MainWindow* mainWindow = nullptr;
    harvik::gui::RecordingCommands* files = nullptr;
    harvik::gui::OscilloscopeWindow* scope = nullptr;
    harvik::gui::ShellHooks hooks;
    hooks.openRecording = [&files](const QString& name) {
        return files->openFile(name, true);
    };
    hooks.saveRecording = [&files] {
        return files->save();
    };
    hooks.selectionShown = [&files] {
        return files != nullptr && files->hasSelection();
    };
    hooks.copySelection = [&scope](int format) {
        if (scope)
            scope->copySelection(static_cast<harvik::gui::chart::ExportFormat>(format));
    };
    hooks.chartHoldsData = [&scope] {
        return scope != nullptr && scope->chartHoldsData();
    };
    hooks.editSelectionBounds = [&scope] {
        if (scope)
            scope->editSelectionBounds();
    };
    hooks.showChannelPanel = [&scope](bool shown) {
        if (scope)
            scope->setChannelBarShown(shown);
    };
    hooks.askBeforeDataLost = [&files] {
        return files->askBeforeReplacing();
    };
    // The presence handler is installed on each start and uses the window assigned after
    // construction. The last field is true when the record is not in the None state.
    hooks.deviceStart = [&](QWidget* parent) {
        device.setPresenceHandler(
            [&window = *mainWindow](bool present) { window.showDevicePresence(present); });
        const auto& settings = mainWindow->settings();
        device.start({harvik::connection::effectiveDeviceChoice(options.device, settings.device),
                      options.scenario, settings.messageNoInit,
                      record.state() != harvik::DataSourceState::None},
                     parent);
    };
    hooks.deviceStop = [&device] {
        device.stop();
    };
    hooks.deviceFields = [&device] {
        return device.aboutFields();
    };

    // The hooks are moved into the window here; pointers set afterwards reach them through the
    // captured references.
    harvik::gui::MainWindow window(paths, options, std::move(hooks));
    mainWindow = &window;
    harvik::gui::CommentModule comments(window.notifications(), window.configuration(),
                                        paths.dataPath("Remark"), &window);
    window.setCommentWindowShower([&comments] { comments.show(); });
    harvik::gui::SecOptionsKeeper secOptions(window.notifications(), window.configuration());
    // The car table and the current car, loaded and written with the settings.
    harvik::app::CarSelection cars(
        window.notifications(), paths.dataPath("Options"),
        [](const std::string& message) { std::fprintf(stderr, "harvik: %s\n", message.c_str()); });
    harvik::gui::RecordingCommands recordingCommands(window, record, &comments, &catalogues, paths);
    files = &recordingCommands;
    // The factory runs when the oscilloscope panel is made. It also connects recordingCommands
    // back to the new oscilloscope for saved notices, ruler attachments, selection fractions and
    // chart export.
    window.panels().setFactory(harvik::gui::Panel::Oscilloscope, [&] {
        harvik::gui::OscilloscopeContext context{record, catalogues, window.notifications(),
                                                 window.configuration(), paths};
        context.session = [&device] {
            return device.session();
        };
        context.askBeforeDiscarding = [&window] {
            return window.settings().askSaveNew;
        };
        context.save = [&recordingCommands] {
            return recordingCommands.save();
        };
        context.saveAs = [&recordingCommands](const std::filesystem::path& file) {
            return recordingCommands.saveRecording(QString::fromStdString(file.string()));
        };
        context.resetTitle = [&window] {
            window.setRecordingTitle({});
        };
        context.readModes = [&window] {
            return window.settings().readMode;
        };
        context.exportChart = [&recordingCommands](int filter, harvik::Extent extent) {
            recordingCommands.exportChart(filter, extent);
        };
        context.saveSelection = [&recordingCommands] {
            recordingCommands.saveSelection();
        };
        context.selectionChanged = [&window] {
            window.refreshActionStates();
        };
        context.attachments = [&recordingCommands] {
            return &recordingCommands.attachments();
        };
        context.debug = window.debugMode();
        context.cars = &cars;
        context.mainSettings = [&window]() -> const harvik::app::MainSettings& {
            return window.settings();
        };
        // The first-start set-up is given only when the effective device is the simulator; for an
        // unknown scenario it is an empty function.
        if (harvik::connection::effectiveDeviceChoice(options.device, window.settings().device) ==
            harvik::app::DeviceChoice::Simulator)
            context.firstStartSetup = harvik::gui::simulatedEngineSetup(options.scenario);
        auto* oscilloscope = new harvik::gui::OscilloscopeWindow(std::move(context));
        // scope points to the most recently made oscilloscope.
        scope = oscilloscope;
        QObject::connect(&recordingCommands, &harvik::gui::RecordingCommands::savedInFull,
                         oscilloscope, &harvik::gui::OscilloscopeWindow::recordingSaved);
        recordingCommands.setAttachmentsCollector(
            [oscilloscope](harvik::RecordingAttachments& attachments) {
                oscilloscope->storeRuler(attachments);
            });
        recordingCommands.setSelectionSource(
            [oscilloscope] { return oscilloscope->selectionFractions(); });
        recordingCommands.setChartExporter(
            [oscilloscope](int filter, harvik::Extent extent, const std::filesystem::path& file) {
                return oscilloscope->exportChart(filter, extent, file);
            });
        return oscilloscope;
    });
    // The cylinder analyses read the recording the oscilloscope shows.
    const auto analysisSource = [&] {
        // The inner lambda reads scope when it is called, so each analysis reaches whichever
        // oscilloscope exists at that time.
        return harvik::gui::scopeAnalysisSource([&scope] { return scope; }, record, catalogues);
    };
    window.panels().setFactory(harvik::gui::Panel::CylinderEfficacy, [&] {
        return new harvik::gui::EfficacyWindow(analysisSource(), window.notifications(),
                                               window.configuration());
    });
    window.panels().setFactory(harvik::gui::Panel::CylinderComparison, [&] {
        return new harvik::gui::ComparisonWindow(analysisSource(), window.notifications(),
                                                 window.configuration());
    });

    window.startUp();
    window.show();
    // A comment opened with a recording on the command line stays in front of the main window.
    if (harvik::gui::CommentWindow* comment = comments.window(); comment && comment->isVisible())
        comment->raise();
    // The swap-slot error is shown only after the window is visible, so the message box has the
    // main window as its parent.
    if (!slot)
        QMessageBox::critical(&window, QStringLiteral("Ошибка"),
                              QString::fromStdString(slot.error()));
    // Interrupted recordings are offered only when this instance holds a swap slot; a recovered
    // file is opened with false as the second argument.
    if (slot)
        harvik::gui::offerInterruptedRecording(
            paths, harvik::gui::messageBoxRecoveryHooks(&window, [&](const QString& file) {
                return recordingCommands.openFile(file, false);
            }));
    // Each catalogue problem gets its own message box.
    for (const std::string& message : loadedCatalogues.messages)
        QMessageBox::critical(&window, QStringLiteral("Ошибка чтения"),
                              QString::fromStdString(message));
    // Everything created above lives on main's stack until the event loop returns.
    const int status = QApplication::exec();
    // A normal exit leaves no swap file behind: only an interrupted run is offered back later.
    if (slot) {
        // The swap path is read while the record still holds it; the sidecar is then removed and
        // any removal error is ignored.
        const std::filesystem::path swap = record.swapPath();
        record.reset();
        std::error_code ignored;
        std::filesystem::remove(harvik::acquisition::sidecarPathFor(swap), ignored);
    }
    // Catalogues are saved after the event loop ends; a failure goes to stderr and does not change
    // the exit status.
    if (const harvik::Status saved = catalogues.save(paths.dataDir); !saved)
        std::fprintf(stderr, "harvik: %s\n", saved.error().c_str());
    return status;
}
