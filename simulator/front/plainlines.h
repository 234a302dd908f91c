// Plain lines of the vectors section read straight from the input, without
// the token machinery: test values, blanks, quoted numbers of letters and
// digits and the ends of the lines.
#pragma once

// At the position of the vectors grammar that reads the next item of a line,
// with no token pending: reads what it can, each item as its token would be
// read there, through the same actions, so that the listing, the messages
// and their columns are the grammar's, and stops before the first item it
// leaves to the grammar (a '$' line, a comment, any other character, the end
// of the file).
void plnRead();
// Whether plain lines are read here (as they are unless told) or by the
// grammar alone; the tests that hold the two to the same outputs switch.
void plnUse(bool fast);
