// harvik-cli: batch access to Harvik recordings and the device without the GUI.
#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    if (argc < 2 || std::string_view(argv[1]) == "--help") {
        std::puts("usage: harvik-cli COMMAND [ARGS]\n"
                  "commands are added as the subsystems land");
        return argc < 2 ? 2 : 0;
    }
    std::fprintf(stderr, "harvik-cli: unknown command '%s'\n", argv[1]);
    return 2;
}
