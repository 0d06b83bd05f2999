#pragma once
// What a screen reader reaches over the accessibility bus (AT-SPI) beyond
// what each control's interface answers:
// - a window that a modal dialog blocks takes no press, text, choice or focus
//   from a screen reader, as it takes no click or key: the bus refuses such a
//   request before any control hears of it (a press answers "not done");
//   reading it stays open, and the dialog and the windows it does not block
//   answer as always;
// - a long job that lets window events through also answers the reader's
//   requests while it runs, so the reader can read its windows and press
//   File > "Exit" or "Switch Database..." meanwhile.
// InstallAccessibility() installs it with the rest.
class QAccessibleInterface;
class QWidget;

void InstallScreenReaderBus();

// Whether a modal dialog blocks the window of w, as it blocks clicks and keys there.
bool BlockedByModalDialog(const QWidget* w);
// The same for an element a screen reader addresses: its own window or the
// window of any element it belongs to (a menu item: the menu bar's window).
bool BlockedByModalDialog(QAccessibleInterface* element);

// Lets pending window events through, as QApplication::processEvents() does.
// When a screen reader asked something meanwhile, it goes on answering as
// long as its next requests come (a reader sends each once the last one is
// answered, and reading a window takes hundreds) for a short while at most,
// then returns to the job.
void ProcessEventsAnsweringScreenReader();

// Waits up to ms for events and lets them through, returning as soon as some
// came: a loop that waits for a window to close answers mouse, keys and
// screen reader at once, not after a pause.
void WaitForEventsUpTo(int ms);
