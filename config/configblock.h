// The configuration block: every setting of the catalogue program in one 806-byte record
// that lives inside the spinfile executable as initialised data. The configuration program
// finds it there by its marker and rewrites it in place; the catalogue program simply
// reads its own copy. Byte-packed and little-endian, so the struct is the file image.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the block's 16-bit words are stored little-endian and read in place");

// videoFlags bits.
constexpr uint8_t VIDEO_DIRECT = 0x01;
constexpr uint8_t VIDEO_BIOS = 0x02;
constexpr uint8_t VIDEO_COLOR = 0x04;
constexpr uint8_t VIDEO_MONO = 0x08;
constexpr uint8_t VIDEO_SNOW = 0x10;

constexpr uint16_t cfgversion = 110;
constexpr size_t cfgblocksize = 806;
constexpr int cfglistentries = 11; // ten entries and the 0xFF terminator
constexpr size_t cfgcategorywidth = 28;
constexpr size_t cfgformatwidth = 26;
constexpr unsigned char cfglistend = 0xFF;

#pragma pack(push, 1)
struct ConfigBlock {
    unsigned char marker[6];
    uint16_t version;
    uint8_t videoFlags;
    uint16_t windowBorderAttr;
    uint16_t windowTextAttr;
    uint16_t windowTitleAttr;
    uint16_t windowShadowAttr;
    uint16_t inputFieldAttr;
    uint16_t inputTextAttr;
    uint16_t inputDescriptionAttr;
    uint16_t menuBorderAttr;
    uint16_t menuWindowAttr;
    uint16_t menuTextAttr;
    uint16_t menuQuickSelAttr;
    uint16_t menuNonSelectableAttr;
    uint16_t menuSelectionBarAttr;
    uint16_t helpWindowAttr;
    uint16_t helpTextAttr;
    uint16_t helpSelectionBarAttr;
    uint16_t helpReferencedTextAttr;
    uint16_t clockAttr;
    uint8_t fillChar;
    uint16_t printerPort;
    uint16_t ibmGraphics;
    char defaultFileName[80];
    uint16_t mixedCase;
    char defaultDatabase[80];
    char categories[cfglistentries][cfgcategorywidth];
    char formats[cfglistentries][cfgformatwidth];
};
#pragma pack(pop)

static_assert(sizeof(ConfigBlock) == cfgblocksize);
static_assert(offsetof(ConfigBlock, videoFlags) == 8);
static_assert(offsetof(ConfigBlock, windowBorderAttr) == 9);
static_assert(offsetof(ConfigBlock, clockAttr) == 43);
static_assert(offsetof(ConfigBlock, fillChar) == 45);
static_assert(offsetof(ConfigBlock, defaultFileName) == 50);
static_assert(offsetof(ConfigBlock, defaultDatabase) == 132);
static_assert(offsetof(ConfigBlock, categories) == 212);
static_assert(offsetof(ConfigBlock, formats) == 520);

// The eighteen colour words in block order, for code that treats them as one set.
constexpr int cfgcolourcount = 18;
constexpr size_t cfgcolouroffset = offsetof(ConfigBlock, windowBorderAttr);

// Overwrites the eighteen colour words with the black-and-white set (the /w switch).
void cfgbwcolours(ConfigBlock& block);
