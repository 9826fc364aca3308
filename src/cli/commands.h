#pragma once
// The harvik-cli commands. Each takes the arguments after its name and returns the exit status;
// output goes to stdout, the failure message (the text the GUI would show) to stderr.

#include <string>
#include <vector>

namespace harvik::cli {

struct Command {
    const char* name;
    const char* synopsis;
    int (*run)(const std::vector<std::string>& args);
};

// Prints `message` to stderr and returns the failure status.
int fail(const std::string& message);

const std::vector<Command>& commands();

int runStartCommand(const std::vector<std::string>& args);
int runDevice(const std::vector<std::string>& args);
int runInfo(const std::vector<std::string>& args);
int runExport(const std::vector<std::string>& args);
int runCut(const std::vector<std::string>& args);
int runConvert(const std::vector<std::string>& args);
int runRecord(const std::vector<std::string>& args);
int runRecover(const std::vector<std::string>& args);
int runSparks(const std::vector<std::string>& args);
#ifdef HARVIK_CLI_RENDER
int runRender(const std::vector<std::string>& args);
#endif

} // namespace harvik::cli
