#pragma once

#include <QString>
#include <sys/types.h>

namespace platform {

// A file the program is about to write by putting a new file in its place
// (an export, a PDF). Whatever stands at that name belongs to the user: only
// a regular file the user may write is ever replaced.
struct OutputFile {
    QString writePath;    // where to write: the name given, or the file a symbolic link names
    bool replaces = false;  // a regular file is there now
    mode_t mode = 0;      // its permission bits, uid and gid, for the new file
    uid_t owner = 0;
    gid_t group = 0;
};

// Whether path can take a new file: the folder exists and takes files, the
// name is not too long for the file and our temporary name beside it, and
// anything already there is a regular file the user may write (not a
// folder, pipe, device or read-only file). A symbolic link to a regular file
// is followed, so the link stays. false with a message naming the file and
// the cause.
bool checkOutputFile(const QString& path, OutputFile* out, QString* error);

// After the new file took the old one's place: gives it the old one's mode
// and, where allowed, its owner. Nothing when no file was replaced.
void keepReplacedAttributes(const OutputFile& file);

// Why path cannot be read as a file: empty when it names a regular file (a
// symbolic link to one counts), else "文件不存在", "这是一个文件夹", "这是一个命名
// 管道，不是普通文件" …, so that nothing blocks opening a pipe or a device.
QString inputFileProblem(const QString& path);

// The cause of a write into folder that failed with the given reason: "磁盘已满"
// when the file system has no room left or the reason says so, else the reason.
QString writeFailureCause(const QString& folder, const QString& reason);

// Removes partial files of ours that a killed writer left in folder: hidden
// ".NAME-XXXXXX.part" files older than a day. Returns how many went.
int removeStalePartFiles(const QString& folder);

}  // namespace platform
