// RTF input; see RtfReader.h.
