#pragma once

namespace shell {

class MainWindow;

// "备份数据库…" and "从备份恢复…" in the system menu, the daily copy at start.
void wireBackups(MainWindow& w);

}  // namespace shell
