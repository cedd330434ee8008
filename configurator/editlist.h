// The Category and Format editors: the ten entries of a pick list in one form.
#pragma once

// TAG_CATEGORY or TAG_FORMAT.
void cfgeditlist(int tag);
