#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A fresh run path in a temporary folder, made ready the way the program
// makes it ready at first start (database and shipped data included).
class DataFolderFixture {
public:
    explicit DataFolderFixture(bool prepare = true);
    QString path() const;  // with trailing '/'
    bool ok() const { return ok_; }
    QString error() const { return error_; }

private:
    QTemporaryDir dir_;
    bool ok_ = false;
    QString error_;
};

}  // namespace testsupport
