/* Added to the linker's own layout: the start and end code and the calls into
   the shared libraries go just before the program's code, which begins with
   the interactive path, so that the pages the form runs lie together. */
SECTIONS { .plt : { *(.plt) *(.iplt) } } INSERT BEFORE .text;
SECTIONS { .init : { KEEP (*(SORT_NONE(.init))) } } INSERT BEFORE .plt;
SECTIONS { .fini : { KEEP (*(SORT_NONE(.fini))) } } INSERT BEFORE .plt;
/* The read-only data the form does not read goes after the code, in a
   segment of its own: the C++ runtime's tables for converting floating-point
   numbers to and from text, and the tables the unwinder reads only when an
   exception is thrown. The first segment then holds the headers and the
   program's own read-only data alone, a few pages that the kernel maps
   whole when the form starts. */
SECTIONS {
  .rodata.cold : {
    *libstdc++.a:floating_to_chars.o(.rodata .rodata.*)
    *libstdc++.a:floating_from_chars.o(.rodata .rodata.*)
  }
  .gcc_except_table : { *(.gcc_except_table .gcc_except_table.*) }
  .eh_frame_hdr : { *(.eh_frame_hdr) }
  .eh_frame : { KEEP (*(.eh_frame)) }
} INSERT AFTER .text;
/* The writable data on a page of its own, so that its few hundred bytes do
   not straddle the end of the relocated data's last page. */
SECTIONS { .tm_clone_table : ALIGN(0x1000) { *(.tm_clone_table) } } INSERT BEFORE .data;
/* The relocated data on pages of its own from its start, so that its few
   kilobytes take as few pages as they can. */
SECTIONS {
  .fini_array : ALIGN(0x1000) {
    KEEP (*(SORT_BY_INIT_PRIORITY(.fini_array.*) SORT_BY_INIT_PRIORITY(.dtors.*)))
    KEEP (*(.fini_array .dtors))
  }
} INSERT BEFORE .init_array;
