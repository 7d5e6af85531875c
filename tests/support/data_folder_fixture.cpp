/*
 * Points the store's run path at a fresh temporary folder and, when asked, prepares it as the
 * program does at first start.
 */
#include "support/data_folder_fixture.h"

#include "shell/bootstrap.h"
#include "store/data_folder.h"

namespace testsupport {

DataFolderFixture::DataFolderFixture(bool prepare) {
    store::DataFolder::setRunPath(dir_.path());
    if (prepare) ok_ = shell::prepareDataFolder(dir_.path(), &error_);
    else ok_ = dir_.isValid();
}

QString DataFolderFixture::path() const { return dir_.path() + QLatin1Char('/'); }

}  // namespace testsupport
