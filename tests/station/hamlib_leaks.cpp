// Hamlib 4.5's rig_open of a network rig (NET rigctl) allocates two blocks that neither
// rig_close nor rig_cleanup frees; the first stays reachable, each later open loses the one
// before (752 bytes an open). The link reopens a rig it lost, so these tests open it again
// and again: Hamlib's own allocations are set aside, the link's stay leak-checked.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libhamlib.so.4\n";
}
