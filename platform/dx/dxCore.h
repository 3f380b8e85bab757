// Shared types of the large-button pack.
#pragma once

// How finely the pack's controls draw: bqHigh smooths (antialiases) their shapes.
enum TdxButtonQuality { bqLow, bqHigh };
