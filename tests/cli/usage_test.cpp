// harvik-cli's help: the list of commands, each command's usage and options with --help, and
// the usage line that comes with an error in a command's arguments.

#include "cli_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace harvik::testing {
namespace {

struct ListedCommand {
    std::string name;
    std::string synopsis;
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines indented under "commands:" in harvik-cli --help: a synopsis each.
std::vector<ListedCommand> listedCommands(const std::string& help) {
    std::vector<ListedCommand> listed;
    bool inList = false;
    for (const std::string& line : linesOf(help)) {
        if (line == "commands:")
            inList = true;
        else if (inList && line.starts_with("  "))
            listed.push_back({line.substr(2, line.find(' ', 2) - 2), line.substr(2)});
        else
            inList = false;
    }
    return listed;
}

// The options a synopsis names: "-o", "--from", ... without the brackets around them.
std::set<std::string> optionsNamedIn(const std::string& synopsis) {
    std::set<std::string> names;
    std::istringstream words(synopsis);
    for (std::string word; words >> word;) {
        word.erase(0, word.find_first_not_of('['));
        word.erase(word.find_last_not_of(']') + 1);
        if (word.starts_with("-"))
            names.insert(word);
    }
    return names;
}

// The options a command's help lists: the first word of each line "  -...".
std::set<std::string> optionsListedIn(const std::string& help) {
    std::set<std::string> names;
    for (const std::string& line : linesOf(help))
        if (line.starts_with("  -"))
            names.insert(line.substr(2, line.find(' ', 2) - 2));
    return names;
}

std::string usageLine(const ListedCommand& c) {
    return "usage: harvik-cli " + c.synopsis + "\n";
}

class CommandList : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        const CliRun run = cli({"--help"});
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        listed = listedCommands(run.out);
    }

    const ListedCommand& command(const std::string& name) const {
        static const ListedCommand none;
        const auto it = std::find_if(listed.begin(), listed.end(),
                                     [&](const ListedCommand& c) { return c.name == name; });
        return it != listed.end() ? *it : none;
    }

    std::vector<ListedCommand> listed;
};

TEST_F(CommandList, TheHelpListsEveryCommand) {
    for (const std::string name : {"start-command", "device", "info", "export", "cut", "convert",
                                   "record", "recover", "sparks", "markers", "measure", "efficacy"})
        EXPECT_EQ(command(name).name, name);
}

// The usage line is the synopsis of the list; the options are the ones the synopsis names and
// nothing else, so that the help and what the command accepts cannot drift apart.
TEST_F(CommandList, EveryCommandPrintsItsUsageAndOptionsWithHelp) {
    ASSERT_FALSE(listed.empty());
    for (const ListedCommand& c : listed) {
        SCOPED_TRACE(c.name);
        const CliRun run = cli({c.name, "--help"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(run.out.starts_with(usageLine(c) + "\noptions:\n")) << run.out;
        std::set<std::string> options = optionsNamedIn(c.synopsis);
        EXPECT_FALSE(options.empty());
        options.insert("--help");
        EXPECT_EQ(optionsListedIn(run.out), options) << run.out;

        // --help wins wherever it stands, even after an option that wants a value.
        const CliRun late = cli({c.name, "--no-such-option", "--help"});
        EXPECT_EQ(late.status, 0);
        EXPECT_EQ(late.out, run.out);
    }
}

TEST_F(CommandList, AnUnknownOptionPrintsTheCommandsUsageLine) {
    ASSERT_FALSE(listed.empty());
    for (const ListedCommand& c : listed) {
        SCOPED_TRACE(c.name);
        const CliRun run = cli({c.name, path("sweep.hk"), "--no-such-option", "1"});
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "unknown option --no-such-option\n" + usageLine(c));
    }
}

TEST_F(CommandList, ArgumentsOutOfShapePrintTheUsageLine) {
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"export", path("sweep.hk"), "--format"}, "option --format needs a value"},
        {{"export", path("sweep.hk"), "--json"}, "unknown option --json"},
        {{"info"}, "info takes one recording file"},
        {{"info", path("sweep.hk"), path("stream.hk")}, "info takes one recording file"},
        {{"recover", "-o"}, "option -o needs a value"},
        {{"device", "usb"}, "unexpected argument: usb"},
        {{"start-command", "--mode", "scope", "extra"}, "unexpected argument: extra"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.message + "\n" + usageLine(command(c.args.front())));
    }
}

} // namespace
} // namespace harvik::testing
