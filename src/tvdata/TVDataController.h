#pragma once
// Opening the TV data window from the main window: the File-menu commands
// "TV Data...", "Other Data...", both "TV Series Collection File..." items,
// Export > "DVD Profiler 3.x Collection File..." and "Trovalan Collection
// File...", and the main window's operation ShowTVDataWindow.
#include <QObject>
#include <QPointer>

class frmMain;
class frmUpdateTVData;

// Shows the TV data window in mode without blocking, above the main window,
// and disables the main window until the TV data window closes. Modes 1 to 3
// close it again at once when its list stayed empty (a failed or empty pool
// list, a cancelled or faulty file). Returns the open window, or nullptr when
// it was closed again.
frmUpdateTVData* OpenTVDataWindow(int mode);

class TVDataController : public QObject {
  Q_OBJECT
 public:
  explicit TVDataController(frmMain* window);
  ~TVDataController() override;
  // The main window's operation: the window in mode; true (a window is attached).
  bool ShowTVDataWindow(int mode);
  frmUpdateTVData* tvDataWindow() const;

 private:
  QPointer<frmUpdateTVData> tvData_;
};
