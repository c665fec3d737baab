#pragma once

class TFormSearchTreeview;

/// The main window's keys, on top of what its controls do themselves:
/// - Open (Ctrl+O) clicks "Load from file", Save (Ctrl+S) clicks "Save to
///   file" (nothing while it is disabled), Quit (Ctrl+Q) closes the window;
/// - Find (Ctrl+F) moves the focus to the search box and selects its text;
/// - in the search box, Escape clears a non-empty text (an ordinary change
///   of the text, so the tree rebuilds), and Down moves the focus into the
///   tree, onto its first row.
/// The tab order, the controls' texts and what the buttons do stay as they
/// are: a key only does what a click or a focus change does.
void InstallKeyboardShortcuts(TFormSearchTreeview& window);
