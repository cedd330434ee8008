// The toolkit's output-method state, read through functions: the toolkit's names for its
// methods clash with the configuration block's flag names, so tests that use the block
// cannot include the toolkit's screen header themselves.
#pragma once

bool videomonomap();
bool videobiosoutput();
bool videosnowfree();
