/*
 * Saves the whole screen or one rectangle of it as a malloc'd array of 16-bit cells and later
 * writes it back into the console grid. Restoring frees the image, so the caller hands over
 * ownership and restores each image once; a null image is ignored. A rectangle image keeps its
 * clamped corners in its first four words, which the restore reads to place the cells.
 */
#include "toolkit/screen.h"

#include "platform/console.h"

#include <algorithm>
#include <cstdlib>

ScreenImage twscreensave() {
    size_t n = static_cast<size_t>(twrows) * twcols;
    auto* image = static_cast<uint16_t*>(std::malloc(n * sizeof(uint16_t) + 1));
    if (!image) return nullptr;
    for (int r = 0; r < twrows; ++r)
        for (int c = 0; c < twcols; ++c)
            image[r * twcols + c] = twgetcell(r, c);
    return image;
}

void twscreenrestore(ScreenImage image) {
    if (!image) return;
    platform::Cell* grid = platform::console().cells();
    // Only the overlap of the saved size and the console's size is copied.
    for (int r = 0; r < std::min(twrows, platform::consoleRows); ++r)
        for (int c = 0; c < std::min(twcols, platform::consoleCols); ++c)
            grid[r * platform::consoleCols + c] = image[r * twcols + c];
    platform::console().drawn();
    std::free(image);
}

RectImage twrectsave(int top, int left, int bottom, int right) {
    // Clamped to the screen: on 25 by 80, top -2, left 5, bottom 3 and right 100 keep rows 0 to 3
    // and columns 5 to 79, a 4 by 75 image.
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, twrows - 1);
    right = std::min(right, twcols - 1);
    int height = std::max(bottom - top + 1, 0);
    int width = std::max(right - left + 1, 0);
    if (height == 0 || width == 0) {
        // Kept as bottom < top and right < left, so that restoring it writes nothing.
        top = left = 1;
        bottom = right = 0;
        height = width = 0;
    }
    auto* image = static_cast<uint16_t*>(
        std::malloc((4 + static_cast<size_t>(height) * width) * sizeof(uint16_t)));
    if (!image) return nullptr;
    image[0] = static_cast<uint16_t>(top);
    image[1] = static_cast<uint16_t>(left);
    image[2] = static_cast<uint16_t>(bottom);
    image[3] = static_cast<uint16_t>(right);
    uint16_t* cells = twrectcells(image);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            cells[r * width + c] = twgetcell(top + r, left + c);
    return image;
}

void twrectrestore(RectImage image) {
    if (!image) return;
    int top = image[0], left = image[1], bottom = image[2], right = image[3];
    int width = right - left + 1;
    const uint16_t* cells = twrectcells(image);
    platform::Cell* grid = platform::console().cells();
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            if (r < platform::consoleRows && c < platform::consoleCols)
                grid[r * platform::consoleCols + c] = cells[(r - top) * width + c - left];
    platform::console().drawn();
    std::free(image);
}
