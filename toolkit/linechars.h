// The code page 437 characters of single and double lines, as the screen holds them, and
// the few other glyphs drawn by number.
#pragma once

enum LineChar : unsigned char {
    // Single lines.
    LINE_H = 0xC4,        // ─
    LINE_V = 0xB3,        // │
    LINE_TOPLEFT = 0xDA,  // ┌
    LINE_TOPRIGHT = 0xBF, // ┐
    LINE_BOTLEFT = 0xC0,  // └
    LINE_BOTRIGHT = 0xD9, // ┘
    LINE_CROSS = 0xC5,    // ┼
    LINE_LEFTTEE = 0xC3,  // ├
    LINE_RIGHTTEE = 0xB4, // ┤
    LINE_TOPTEE = 0xC2,   // ┬
    LINE_BOTTEE = 0xC1,   // ┴

    // Double lines.
    DLINE_H = 0xCD,        // ═
    DLINE_V = 0xBA,        // ║
    DLINE_TOPLEFT = 0xC9,  // ╔
    DLINE_TOPRIGHT = 0xBB, // ╗
    DLINE_BOTLEFT = 0xC8,  // ╚
    DLINE_BOTRIGHT = 0xBC, // ╝
    DLINE_CROSS = 0xCE,    // ╬
    DLINE_LEFTTEE = 0xCC,  // ╠
    DLINE_RIGHTTEE = 0xB9, // ╣
    DLINE_TOPTEE = 0xCB,   // ╦
    DLINE_BOTTEE = 0xCA,   // ╩

    SMALL_SQUARE = 0xFE, // ■
};
