// Saves receipts one after another through the code the bill windows save
// with, and says each one on stdout once it is committed. The kill test
// kills it at random moments.

#include <QCoreApplication>
#include <cstdio>

#include "bills/bill_history.h"
#include "bills/bill_kind.h"
#include "store/database.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) return 2;
    store::Database db;
    if (!db.open(QString::fromLocal8Bit(argv[1]))) return 1;
    const QString run = QString::fromLocal8Bit(argv[2]);
    const bills::BillHistory history(db, bills::BillKindInfo::receipt());
    for (int i = 0;; ++i) {
        bills::BillRow row;
        row[QStringLiteral("票据编号")] = QStringLiteral("%1-%2").arg(run).arg(i);
        row[QStringLiteral("顾客名称")] = QStringLiteral("客户%1").arg(i);
        row[QStringLiteral("合计金额")] = QString::number(i * 1.25, 'f', 2);
        row[QStringLiteral("备注")] = QString(200 + i % 50, QChar(u'备'));
        const auto r = history.saveRow(-1, row);
        if (r.outcome != bills::BillHistory::Outcome::Inserted) return 3;
        std::printf("%d %d\n", r.billId, i);
        std::fflush(stdout);
    }
}
