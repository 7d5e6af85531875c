// libbillprint_codecs: no code of its own. It links the zip, spreadsheet-
// writing and password libraries, so that loading it (lazy_codecs.cpp does,
// on first use) loads them, and so that the package tools see them as
// dependencies of the program.
