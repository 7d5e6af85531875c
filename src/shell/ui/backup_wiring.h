#pragma once

namespace shell {

class MainWindow;

// "备份数据库" in the system menu and the daily copy at start.
void wireBackups(MainWindow& w);

}  // namespace shell
