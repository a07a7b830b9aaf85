// LeakSanitizer suppressions for programs that encode Ogg Vorbis through
// libsndfile (this kit's tests and the data builder); ignored in a plain
// build. The system's Vorbis encoder keeps a block of every setup of more
// than two channels after the setup is cleared, so each surround clip
// encoded would fail a sanitizer run although nothing of ours leaked.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:vorbis_encode_setup_init\n";
}
