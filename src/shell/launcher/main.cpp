// The billprint executable. Shop scripts call `billprint words` in loops, so
// that command runs here, on Qt Core alone; everything else (the windows and
// every other command) is in libbillprint_app, loaded only when needed:
// loading the GUI, SQL and spreadsheet libraries costs more than the whole
// of `words`.
#include <QCoreApplication>
#include <QTextStream>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "shell/cli_words.h"

namespace {

std::string exeDir() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string p(buf, size_t(n));
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

// Beside the executable (build tree, portable install), else where the
// install put it: found from the executable, so a package installed under
// another prefix than the build was configured with still finds it.
void* loadApp(std::string* tried) {
    for (const std::string& dir : {exeDir(), exeDir() + "/../" BILLPRINT_APP_RELDIR, std::string(BILLPRINT_APP_LIBDIR)}) {
        const std::string file = dir + "/libbillprint_app.so";
        if (::access(file.c_str(), R_OK) != 0) continue;
        if (void* h = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL)) return h;
        *tried += std::string(::dlerror()) + "; ";
    }
    return nullptr;
}

// The windows' first text waits for the font configuration (dozens of files
// parsed): read it on a worker while libbillprint_app and the GUI libraries
// load. fontconfig is loaded first, on this thread: it is one of those
// libraries anyway, and the two threads would only queue for the loader.
std::thread readFontConfig() {
    void* fc = ::dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_LOCAL);
    using Init = int (*)();
    const auto init = fc ? reinterpret_cast<Init>(::dlsym(fc, "FcInit")) : nullptr;
    if (!init) return {};
    return std::thread(init);
}

// No command, or only the data folder: the windows.
bool startsWindows(int argc, char** argv) {
    return argc < 2 || std::strncmp(argv[1], "--data-dir", 10) == 0;
}

int runWords(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = shell::cmdWords(app.arguments().mid(2), out, err);
    out.flush();
    err.flush();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "words") == 0) return runWords(argc, argv);
    std::thread fonts = startsWindows(argc, argv) ? readFontConfig() : std::thread();
    std::string tried;
    void* app = loadApp(&tried);
    if (fonts.joinable()) fonts.join();
    using Main = int (*)(int, char**);
    Main appMain = app ? reinterpret_cast<Main>(::dlsym(app, "billprint_main")) : nullptr;
    if (!appMain) {
        std::fprintf(stderr, "billprint: cannot load libbillprint_app.so (%s%s)\n", tried.c_str(),
                     app ? "no billprint_main" : "not found beside the program or in " BILLPRINT_APP_LIBDIR);
        return 1;
    }
    return appMain(argc, argv);
}
