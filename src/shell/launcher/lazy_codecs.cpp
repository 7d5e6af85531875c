// Part of libbillprint_app. The zip, spreadsheet-writing and password
// libraries serve a few commands only, yet loading them (libzip and
// libxlsxwriter bring libcrypto along) costs every start of the windows more
// than a millisecond. So the library is linked without them: the functions
// the modules call are defined here and load libbillprint_codecs (which links
// all three) on their first call. The declarations come from the libraries'
// own headers, so a definition that does not match them does not compile.
#include <dlfcn.h>
#include <sodium.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cstdio>
#include <string>

namespace {

// Uses _exit, not exit: no atexit handlers or static destructors run, and the process ends with
// 127 just as when a needed library is missing at start.
[[noreturn]] void cannotLoad(const std::string& what, const char* why) {
    // As the dynamic loader does for a library missing at start.
    std::fprintf(stderr, "billprint: cannot load %s: %s\n", what.c_str(), why ? why : "unknown error");
    ::_exit(127);
}

// Beside libbillprint_app, wherever that was loaded from.
void* codecs() {
    // A function-local static runs this loader once; concurrent first calls wait for it under the
    // language's rules for static initialization.
    static void* const handle = [] {
        std::string dir = ".";
        Dl_info self;
        // dladdr on a function of this library gives the path of the file it was loaded from, so
        // the codecs library is looked for in the same folder; if that fails, or the path has no
        // slash, the current directory is used.
        if (::dladdr(reinterpret_cast<void*>(&cannotLoad), &self) && self.dli_fname) {
            const std::string lib = self.dli_fname;
            const size_t slash = lib.rfind('/');
            if (slash != std::string::npos) dir = lib.substr(0, slash);
        }
        const std::string file = dir + "/libbillprint_codecs.so";
        // RTLD_LOCAL keeps the loaded symbols out of the global namespace; the wrappers below
        // reach them only through dlsym on this handle.
        void* h = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
        // A missing or unloadable library ends the process at the first codec call rather than
        // returning an error the callers do not expect.
        if (!h) cannotLoad(file, ::dlerror());
        return h;
    }();
    return handle;
}

// F is the pointer type of the header's declaration, so the cast yields a pointer with exactly the
// libraries' signature.
template <typename F>
F codec(const char* name) {
    void* f = ::dlsym(codecs(), name);
    // A symbol missing from the loaded library is as fatal as a missing library.
    if (!f) cannotLoad(std::string("libbillprint_codecs.so: ") + name, ::dlerror());
    return reinterpret_cast<F>(f);
}

}  // namespace

// Resolved once, on the first call.
#define BP_CODEC(name) static const auto real = codec<decltype(&name)>(#name)

extern "C" {

// libzip
zip_t* zip_open(const char* path, int flags, int* errorp) {
    // These wrappers have C linkage and the libraries' own names, so the modules' calls bind to
    // them when linking; the static pointer makes each wrapper look its symbol up only once, and
    // later calls go straight through.
    BP_CODEC(zip_open);
    return real(path, flags, errorp);
}
void zip_discard(zip_t* archive) {
    BP_CODEC(zip_discard);
    real(archive);
}
zip_error_t* zip_get_error(zip_t* archive) {
    BP_CODEC(zip_get_error);
    return real(archive);
}
int zip_error_code_zip(const zip_error_t* error) {
    BP_CODEC(zip_error_code_zip);
    return real(error);
}
// Wrappers for void functions just forward the call; the rest return the real function's result
// unchanged.
void zip_error_init_with_code(zip_error_t* error, int code) {
    BP_CODEC(zip_error_init_with_code);
    real(error, code);
}
void zip_error_fini(zip_error_t* error) {
    BP_CODEC(zip_error_fini);
    real(error);
}
const char* zip_error_strerror(zip_error_t* error) {
    BP_CODEC(zip_error_strerror);
    return real(error);
}
zip_int64_t zip_name_locate(zip_t* archive, const char* name, zip_flags_t flags) {
    BP_CODEC(zip_name_locate);
    return real(archive, name, flags);
}
const char* zip_get_name(zip_t* archive, zip_uint64_t index, zip_flags_t flags) {
    BP_CODEC(zip_get_name);
    return real(archive, index, flags);
}
void zip_stat_init(zip_stat_t* st) {
    BP_CODEC(zip_stat_init);
    real(st);
}
int zip_stat(zip_t* archive, const char* name, zip_flags_t flags, zip_stat_t* st) {
    BP_CODEC(zip_stat);
    return real(archive, name, flags, st);
}
zip_file_t* zip_fopen_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags) {
    BP_CODEC(zip_fopen_index);
    return real(archive, index, flags);
}
zip_int64_t zip_fread(zip_file_t* file, void* buf, zip_uint64_t n) {
    BP_CODEC(zip_fread);
    return real(file, buf, n);
}
zip_error_t* zip_file_get_error(zip_file_t* file) {
    BP_CODEC(zip_file_get_error);
    return real(file);
}
int zip_fclose(zip_file_t* file) {
    BP_CODEC(zip_fclose);
    return real(file);
}

// libxlsxwriter
lxw_workbook* workbook_new_opt(const char* filename, lxw_workbook_options* options) {
    // The first wrapper called, from any of the three groups, loads libbillprint_codecs; later
    // first calls only look up their own symbol in the open handle.
    BP_CODEC(workbook_new_opt);
    return real(filename, options);
}
lxw_worksheet* workbook_add_worksheet(lxw_workbook* workbook, const char* sheetname) {
    BP_CODEC(workbook_add_worksheet);
    return real(workbook, sheetname);
}
lxw_format* workbook_add_format(lxw_workbook* workbook) {
    BP_CODEC(workbook_add_format);
    return real(workbook);
}
lxw_error workbook_close(lxw_workbook* workbook) {
    BP_CODEC(workbook_close);
    return real(workbook);
}
void lxw_workbook_free(lxw_workbook* workbook) {
    BP_CODEC(lxw_workbook_free);
    real(workbook);
}
char* lxw_strerror(lxw_error error_num) {
    BP_CODEC(lxw_strerror);
    return real(error_num);
}
void format_set_bold(lxw_format* format) {
    BP_CODEC(format_set_bold);
    real(format);
}
void format_set_font_name(lxw_format* format, const char* font_name) {
    BP_CODEC(format_set_font_name);
    real(format, font_name);
}
void format_set_font_size(lxw_format* format, double size) {
    BP_CODEC(format_set_font_size);
    real(format, size);
}
void format_set_num_format_index(lxw_format* format, uint8_t index) {
    BP_CODEC(format_set_num_format_index);
    real(format, index);
}
lxw_error worksheet_set_column(lxw_worksheet* worksheet, lxw_col_t first_col, lxw_col_t last_col, double width,
                               lxw_format* format) {
    BP_CODEC(worksheet_set_column);
    return real(worksheet, first_col, last_col, width, format);
}
lxw_error worksheet_write_string(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, const char* string,
                                 lxw_format* format) {
    BP_CODEC(worksheet_write_string);
    return real(worksheet, row, col, string, format);
}
lxw_error worksheet_write_blank(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col, lxw_format* format) {
    BP_CODEC(worksheet_write_blank);
    return real(worksheet, row, col, format);
}

// libsodium
int sodium_init(void) {
    // Goes through the same loader, so the password library is brought in only when this or
    // another libsodium function is first called.
    BP_CODEC(sodium_init);
    return real();
}
int crypto_pwhash_str(char* out, const char* const passwd, unsigned long long passwdlen, unsigned long long opslimit,
                      size_t memlimit) {
    BP_CODEC(crypto_pwhash_str);
    // Arguments are passed through unchanged.
    return real(out, passwd, passwdlen, opslimit, memlimit);
}
int crypto_pwhash_str_verify(const char* str, const char* const passwd, unsigned long long passwdlen) {
    BP_CODEC(crypto_pwhash_str_verify);
    return real(str, passwd, passwdlen);
}
int sodium_memcmp(const void* const b1, const void* const b2, size_t len) {
    BP_CODEC(sodium_memcmp);
    return real(b1, b2, len);
}

}  // extern "C"
