#pragma once

// Our own calls beside Direct3D 8's, for drawing that must not be held to the display's rate
// (the loading bar): Direct3D 8 sets a device's wait for the retrace only when it is made or
// reset, and a reset would put every render state back to its default.

#include "platform/d3d8_types.h"

class IDirect3DDevice8;

// Whether Present waits for the display's retrace as the presentation interval asks (true, as
// the device is made) or returns at once (false).
void SetPresentWaitsForRetrace(IDirect3DDevice8* device, bool waits);

// The rate in Hz at which the device's display refreshes: its mode's, else the desktop's, else
// the usual 60.
UINT RetraceRate(IDirect3DDevice8* device);
