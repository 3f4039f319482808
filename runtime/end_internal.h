// The exit-time entry of the END sequence, registered by start-up.
#pragma once

void endProgramAtExit();
