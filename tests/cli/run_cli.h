#pragma once
// Runs the built harvik-cli with an argument list (no shell) and collects its exit status,
// standard output and standard error.

#include "support/files.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace harvik::testing {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A message as the tool prints it on stderr: as it is, with a line break at the end.
inline std::string asPrinted(std::string message) {
    return message + "\n";
}

// The overview cache of a run of the tool: in the scratch folder, never the user's.
inline std::filesystem::path overviewCacheOf(const std::filesystem::path& scratch) {
    return scratch / "cache" / "Harvik" / "overviews";
}

// The entries in a run's overview cache.
inline std::vector<std::filesystem::path> overviewEntries(const std::filesystem::path& scratch) {
    std::vector<std::filesystem::path> entries;
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(overviewCacheOf(scratch), ignored))
        entries.push_back(e.path());
    return entries;
}

// Output is collected in files of `scratch`, so any amount of it is fine; the tool keeps its
// overview cache there too.
inline CliRun runCli(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
    const std::filesystem::path outFile = scratch / "cli.stdout";
    const std::filesystem::path errFile = scratch / "cli.stderr";
    std::vector<std::string> argv{HARVIK_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);

    const std::string cacheHome = (scratch / "cache").string();
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(126);
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    CliRun run;
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = test::readFile(outFile);
    run.err = test::readFile(errFile);
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    return run;
}

} // namespace harvik::testing
