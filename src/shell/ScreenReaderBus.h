#pragma once
// What a screen reader reaches over the accessibility bus (AT-SPI) beyond
// what each control's interface answers:
// - an element that mouse and keys cannot reach takes no press, text, value,
//   choice or focus from a screen reader either: one whose window a modal
//   dialog blocks, and one that is disabled or belongs to something disabled
//   (a widget or window above it, a menu item's menu, the main window while
//   another window or a job holds it). The bus refuses such a request before
//   any control hears of it (a press answers "not done"); reading stays
//   open everywhere, and what mouse and keys reach answers as always (File >
//   "Exit" and "Switch Database..." during a job, a window beside a modeless
//   one);
// - a long job that lets window events through also answers the reader's
//   requests while it runs, so the reader can read its windows and press
//   File > "Exit" or "Switch Database..." meanwhile.
// InstallAccessibility() installs it with the rest.
class QAccessibleInterface;

void InstallScreenReaderBus();

// Whether mouse and keys can reach the element a screen reader addresses:
// no modal dialog blocks its window or the window of any element it belongs
// to (a menu item: the menu bar's window), and neither it nor any of those
// elements, their widgets or actions is disabled.
bool ReachableByMouseAndKeys(QAccessibleInterface* element);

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
