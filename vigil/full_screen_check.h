#pragma once
// True when, on some monitor, one and the same window other than the desktop lies under
// four points near that monitor's corners: a full-screen program (a game, a film, a
// presentation) is in front there. A task bar along any edge covers two of the points, so an
// ordinary maximised window is not full screen.
bool IsFullScreenAppInFront();
