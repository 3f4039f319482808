// What a program's start-up prints, for black-box tests that compare whole
// logs: the lines of opening the screen, and a way to compare lines that
// print addresses, which differ from run to run.
#pragma once

#include <string>
#include <vector>

// The output's lines with every printed address (0x...) shown as "<address>".
std::vector<std::string> linesWithoutAddresses(const std::string& out);

// The lines of opening the screen and the graphics context, first of all.
extern const std::vector<std::string> SCREEN_OPENING;

// The lines of start-up's font loading when no "smalfont.bmp" is beside the
// program (whose folder is no archive either).
extern const std::vector<std::string> NO_PICTURE_FONT;

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b);
