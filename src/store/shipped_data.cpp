#include "store/shipped_data.h"

namespace store {

bool seedShippedData(QSqlDatabase, QString*) { return true; }

bool writeShippedPictures(const QString&, QString*) { return true; }

}  // namespace store
