// The file a download writes: a new file in the target's folder that takes
// the place of the target only when the download is whole, and is removed
// otherwise, so the old file survives every failure.
#pragma once

#include "files/atomic_file.h"

using DownloadFile = ReplacementFile;
