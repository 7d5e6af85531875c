#pragma once

#include <QString>

namespace store {

// The run path: the folder that holds Data/, Image/, Temp/CheckIni/,
// Config.ini and Debug.ini. Chosen once at start:
//   --data-dir DIR, else $BILLPRINT_HOME, else the executable's folder when it
//   is writable (portable install), else $XDG_DATA_HOME/billprint.
// Always ends with '/'.
class DataFolder {
public:
    static QString resolve(const QString& commandLineDir = QString());
    // A writable folder outside the system's program folders: data lives beside
    // the executable there.
    static bool isPortableFolder(const QString& exeDir);

    static void setRunPath(const QString& path);
    static QString runPath();

    // Paths under the run path.
    static QString mainDatabase();      // Data/EPData.ini
    static QString templateDatabase();  // Data/Template.a01
    static QString imageDir();          // Image/
    static QString cacheDir();          // Temp/CheckIni/
    static QString configIni();         // Config.ini
    static QString debugIni();          // Debug.ini

    // Reduces a name that came from outside (a package, a database value) to
    // a plain file name, so it can never point outside the folder it is
    // joined to. Empty when nothing usable is left.
    static QString plainFileName(const QString& name);
};

}  // namespace store
