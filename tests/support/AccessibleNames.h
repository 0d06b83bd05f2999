#pragma once
// What a screen reader reads of a window: every list, tree, table, text or
// value box, tab strip and menu it can reach has a name. The check walks the
// window's accessibility tree (not the widgets), so it sees what a screen
// reader sees, whatever code made the controls.
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QWidget;

// The shown controls of window's accessibility tree that a screen reader
// reads without a name (a combo box that reads only its shown text counts, and
// so does a column header, shown or hidden, whose sections read a bare
// number, and a shown one whose sections read otherwise than, or in another
// order than, they are shown),
// one line each: the role and the control's object
// name, else its class ("list: listLoans", "combo box: QComboBox"). The rows
// and cells of lists and tables are not walked. Empty when every one has a name.
QStringList UnnamedControls(QWidget* window);

// The names a screen reader reads for view's column header cells, in the
// order it reads them.
QStringList ColumnHeaderNames(QAbstractItemView* view);

// Leaves out of the check that view's header reads in the order shown: for a
// test that drags a column of a list as a user does. Qt's tree and table
// interfaces read the columns in the model's order, not as the user arranged
// them; the other checks of the view stay.
void AllowHeaderReadInModelOrder(QAbstractItemView* view);

// Checks every window the test program shows, as it is shown and at the end
// of each test, and fails the running test for each control without a name
// (each one once per program). The shared test main installs it.
void InstallAccessibleNameCheck();
// Leaves window out of that check: for the tests of the check itself, whose
// windows lack names on purpose.
void ExemptFromAccessibleNameCheck(QWidget* window);
