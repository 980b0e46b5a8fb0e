/* Added to the linker's own layout: the start and end code and the calls into
   the shared libraries go just before the program's code, which begins with
   the interactive path, so that the pages the form runs lie together. */
SECTIONS { .plt : { *(.plt) *(.iplt) } } INSERT BEFORE .text;
SECTIONS { .init : { KEEP (*(SORT_NONE(.init))) } } INSERT BEFORE .plt;
SECTIONS { .fini : { KEEP (*(SORT_NONE(.fini))) } } INSERT BEFORE .plt;
