#ifndef ZELVANE_ENGINE_HPROCESS_H
#define ZELVANE_ENGINE_HPROCESS_H

// Prepares the process for searches and chains over many entries: one call at
// program start, before QCoreApplication. Changes nothing anyone sees.
// - A search of 100,000 entries makes about 100 MB of small blocks; touched page
//   by page, their first use costs more than the directory listing itself. Where
//   the system allows it, the heap is grown in one step and backed by huge pages.
// - Without TZ, the C library looks at /etc/localtime again for every local time
//   it converts, two or more file system calls per shown time. TZ is set to that
//   same default zone (Qt reads ":/etc/localtime" as the system zone too).
void prepareProcess();

#endif
