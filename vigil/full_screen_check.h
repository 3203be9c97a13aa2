#pragma once
// True when a full-screen program (a game, a film, a presentation) is in front on some
// monitor, so that a rest due now is skipped.
//
// On the primary, one and the same window lies under four points near its corners; a task bar
// along any edge covers two of them, so an ordinary maximised window does not count there.
// Another monitor usually has no task bar, so there the window under the four points counts
// only when it is what the user is looking at: it (or its root owner) is the foreground
// window or belongs to the foreground window's process (a slide show on a projector while the
// presenter view is in front), it has neither a caption nor a sizing frame, and it covers the
// whole monitor. A window merely left maximised there, in front or not, never skips a rest.
//
// On every monitor the desktop never counts: the system's desktop window, the shell's desktop
// window (which spans every monitor, with its icon view inside) and every other window of the
// shell's thread, and the shell's task bars.
bool IsFullScreenAppInFront();
