#pragma once
// The economy's plot: the coins after each mission and the coins at hand (coins plus loot),
// over the missions by name, with the prices of the tools and weapons as level lines and the
// purchases marked. gnuplot draws it (Debian's gnuplot-nox, run as a child process with a
// script file of ours and no shell); its PNG goes to standard output into a scratch file, so
// neither the plot's path nor any name from the content reaches a command line.
#include <string>
#include <vector>

#include "tools/economy/EconomyTable.h"

namespace heist {

/// The plot's size in pixels.
inline constexpr int kPlotWidth = 1280;
inline constexpr int kPlotHeight = 720;

/// The gnuplot executable on the PATH, or empty when there is none.
[[nodiscard]] std::string findGnuplot();

/// Empty when a plot can be written to `path` (its directory exists and can be written, and
/// it is not a directory or a read-only file), else why not.
[[nodiscard]] std::string checkPlotPath(const std::string& path);

/// The gnuplot script of the plot (no output set: the image goes to standard output).
[[nodiscard]] std::string plotScript(const CareerEconomy& c);

/// A text as a single-quoted gnuplot string: quotes doubled, control characters blanked.
[[nodiscard]] std::string gnuplotQuoted(const std::string& text);

/// Draws the plot with `gnuplot` into `path`, working in `scratchDir`. Empty on success,
/// else what failed.
[[nodiscard]] std::string writePlot(const CareerEconomy& c, const std::string& gnuplot,
                                    const std::string& scratchDir, const std::string& path);

/// Heights for labels of the ascending `levels` at least `gap` apart, each run of close
/// labels centred on its levels (same units as the levels).
[[nodiscard]] std::vector<double> spreadLabels(const std::vector<int>& levels, double gap);

/// The size in the image header of a PNG file; false when the file is not a PNG.
bool pngSize(const std::string& path, int& width, int& height);

}  // namespace heist
