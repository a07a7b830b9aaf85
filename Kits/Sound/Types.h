#pragma once
// The kit's published numbers and records: mode bits, sound types, open
// states, callback and delay types, DSP type numbers and the fixed-size
// records callers fill (creation info 216 bytes, DSP description 136 bytes,
// DSP parameter description 56 bytes, reverb properties 80 bytes). Callers
// store these numbers and lay out these records themselves, so neither the
// values nor the sizes ever change.
#include "Kits/Sound/Result.h"

#include <cstdint>

namespace ksound {

class DSP;
class Channel;
class System;

using Mode = unsigned;
constexpr Mode MODE_DEFAULT = 0x0;
constexpr Mode MODE_LOOP_OFF = 0x1;
constexpr Mode MODE_LOOP_NORMAL = 0x2;
constexpr Mode MODE_2D = 0x8;
constexpr Mode MODE_3D = 0x10;
constexpr Mode MODE_HARDWARE = 0x20;
constexpr Mode MODE_SOFTWARE = 0x40;
constexpr Mode MODE_CREATESTREAM = 0x80;
constexpr Mode MODE_CREATESAMPLE = 0x100;
constexpr Mode MODE_CREATECOMPRESSEDSAMPLE = 0x200;
constexpr Mode MODE_OPENMEMORY = 0x800;       // the name argument points at the data (exinfo length bytes)
constexpr Mode MODE_OPENRAW = 0x1000;         // headerless PCM described by the exinfo
constexpr Mode MODE_ACCURATETIME = 0x4000;
constexpr Mode MODE_MPEGSEARCH = 0x8000;
constexpr Mode MODE_NONBLOCKING = 0x10000;
constexpr Mode MODE_IGNORETAGS = 0x2000000;

// The numbers are the engine's audio types where the two meet (MPEG 13,
// Ogg Vorbis 14, WAV 20 and the tracker formats), so a caller may suggest
// the type it was given.
enum SoundType : int
{
  SOUND_TYPE_UNKNOWN = 0,
  SOUND_TYPE_FLAC = 7,
  SOUND_TYPE_SAMPLEBANK = 8,   // the kit's own bank of Vorbis subsounds
  SOUND_TYPE_IT = 10,          // tracker modules: Impulse Tracker,
  SOUND_TYPE_MOD = 12,         //   ProTracker,
  SOUND_TYPE_MPEG = 13,
  SOUND_TYPE_OGGVORBIS = 14,
  SOUND_TYPE_RAW = 16,
  SOUND_TYPE_S3M = 17,         //   Scream Tracker 3,
  SOUND_TYPE_WAV = 20,
  SOUND_TYPE_XM = 21,          //   FastTracker 2
};

// Sample formats for raw data and the software mixer.
enum SoundFormat : int
{
  SOUND_FORMAT_NONE = 0,
  SOUND_FORMAT_PCM8 = 1,
  SOUND_FORMAT_PCM16 = 2,
  SOUND_FORMAT_PCM24 = 3,
  SOUND_FORMAT_PCM32 = 4,
  SOUND_FORMAT_PCMFLOAT = 5,
};

// Sound::getOpenState: 0 and 2 are final; anything else is still loading.
enum OpenState : int
{
  OPENSTATE_READY = 0,
  OPENSTATE_LOADING = 1,
  OPENSTATE_ERROR = 2,
  OPENSTATE_CONNECTING = 3,
  OPENSTATE_BUFFERING = 4,
};

enum SpeakerMode : int
{
  SPEAKERMODE_RAW = 0,
  SPEAKERMODE_MONO = 1,
  SPEAKERMODE_STEREO = 2,
  SPEAKERMODE_QUAD = 3,
  SPEAKERMODE_SURROUND = 4,
  SPEAKERMODE_5POINT1 = 5,
  SPEAKERMODE_7POINT1 = 6,
  SPEAKERMODE_SRS5_1_MATRIX = 7,
};

enum OutputType : int
{
  OUTPUTTYPE_AUTODETECT = 0,
  OUTPUTTYPE_NOSOUND = 1,      // a thread paced by the wall clock, output discarded
  OUTPUTTYPE_WAVWRITER = 2,    // float frames written to a WAV file
};

enum DelayType : int
{
  DELAYTYPE_DSPCLOCK_START = 1,  // channel starts at this DSP clock (frames)
  DELAYTYPE_DSPCLOCK_END = 2,    // channel stops at this DSP clock
  DELAYTYPE_DSPCLOCK_PAUSE = 3,  // channel pauses at this DSP clock
};

enum ChannelCallbackType : int { CHANNEL_CALLBACKTYPE_END = 0 };
enum SystemCallbackType : int { SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED = 0 };

enum ChannelIndex : int { CHANNEL_FREE = -1, CHANNEL_REUSE = -2 };

enum DSPType : int
{
  DSP_TYPE_UNKNOWN = 0,
  DSP_TYPE_MIXER = 1,
  DSP_TYPE_LOWPASS = 3,
  DSP_TYPE_HIGHPASS = 5,
  DSP_TYPE_ECHO = 6,
  DSP_TYPE_DISTORTION = 8,
  DSP_TYPE_CHORUS = 12,
  DSP_TYPE_SFXREVERB = 17,
};

// init flags
constexpr unsigned INIT_NORMAL = 0x0;
// The DSP clock advances only through System::advanceClock (tests) or
// System::advanceClockTo (game time): renders are deterministic.
constexpr unsigned INIT_MANUAL_CLOCK = 0x1000000;

// Memory_Initialize type bits: what a block is for.
constexpr unsigned MEMORY_STREAM_FILE = 0x1;     // raw file bytes of a stream
constexpr unsigned MEMORY_STREAM_DECODE = 0x2;   // decoded frames of a stream's ring
constexpr unsigned MEMORY_SAMPLEDATA = 0x4;      // decoded frames of a sample
constexpr unsigned MEMORY_DSP_BUFFER = 0x8;      // a unit's output block
constexpr unsigned MEMORY_NORMAL = 0x10;         // anything else

// User file callbacks. Read answers OK with all bytes, ERR_FILE_EOF with
// fewer at the end, or ERR_NOTREADY when the data has not arrived yet.
using FileOpenCallback = Result (*)(const char* name, int unicode, unsigned* filesize, void** handle, void** userdata);
using FileCloseCallback = Result (*)(void* handle, void* userdata);
using FileReadCallback = Result (*)(void* handle, void* buffer, unsigned sizebytes, unsigned* bytesread, void* userdata);
using FileSeekCallback = Result (*)(void* handle, unsigned pos, void* userdata);

// Creation info for System::createSound; zero it and set cbsize = 216.
struct CreateSoundExInfo
{
  int cbsize;                    // sizeof(CreateSoundExInfo)
  unsigned length;               // bytes of the file to use from fileoffset; 0 = to its end
  unsigned fileoffset;           // bytes
  int numchannels;               // raw data only
  int defaultfrequency;          // Hz, raw data only
  int format;                    // SoundFormat, raw data only
  unsigned decodebuffersize;     // frames decoded per stream request
  int initialsubsound;
  int numsubsounds;
  int suggestedsoundtype;        // SoundType; skips probing, a mismatch gives ERR_FORMAT
  FileOpenCallback useropen;
  FileCloseCallback userclose;
  FileReadCallback userread;
  FileSeekCallback userseek;
  void* userdata;                // handed to the file callbacks and the sound's user data
  char reserved[136];
};
static_assert(sizeof(CreateSoundExInfo) == 216);

struct DSPState
{
  DSP* instance;
  void* plugindata;  // the description's create callback may set this
};

struct DSPParameterDesc
{
  float min;
  float max;
  float defaultval;
  char name[16];
  char label[16];
  const char* description;
};
static_assert(sizeof(DSPParameterDesc) == 56);

using DSPCreateCallback = Result (*)(DSPState* state);
using DSPReleaseCallback = Result (*)(DSPState* state);
using DSPResetCallback = Result (*)(DSPState* state);
// Runs on the mixer thread. out holds the input on entry (so doing nothing
// passes the sound through); inchannels == outchannels inside group chains.
using DSPReadCallback = Result (*)(DSPState* state, float* inbuffer, float* outbuffer, unsigned length,
                                   int inchannels, int outchannels);
using DSPSetPositionCallback = Result (*)(DSPState* state, unsigned position);
using DSPSetParamCallback = Result (*)(DSPState* state, int index, float value);
using DSPGetParamCallback = Result (*)(DSPState* state, int index, float* value, char* valuestr);
using DSPDialogCallback = Result (*)(DSPState* state, void* hwnd, int show);

// A custom unit's description; copied into every unit made from it.
struct DSPDescription
{
  char name[32];
  unsigned version;
  int channels;                  // 0 = as many as the input
  DSPCreateCallback create;
  DSPReleaseCallback release;
  DSPResetCallback reset;
  DSPReadCallback read;
  DSPSetPositionCallback setposition;
  int numparameters;
  DSPParameterDesc* paramdesc;   // numparameters entries, owned by the caller
  DSPSetParamCallback setparameter;
  DSPGetParamCallback getparameter;
  DSPDialogCallback config;
  int configwidth;
  int configheight;
  void* userdata;
};
static_assert(sizeof(DSPDescription) == 136);

// The 80-byte, 20-field reverb record. Levels in millibels, times in
// seconds, references in hertz.
struct ReverbProperties
{
  int Instance;
  int Environment;
  float EnvDiffusion;
  int Room;
  int RoomHF;
  int RoomLF;
  float DecayTime;
  float DecayHFRatio;
  float DecayLFRatio;
  int Reflections;
  float ReflectionsDelay;
  int Reverb;
  float ReverbDelay;
  float ModulationTime;
  float ModulationDepth;
  float HFReference;
  float LFReference;
  float Diffusion;
  float Density;
  unsigned Flags;
};
static_assert(sizeof(ReverbProperties) == 80);

// A channel's send into the global reverb.
struct ReverbChannelProperties
{
  int Direct;   // millibels
  int Room;     // millibels, -10000 = no send
  unsigned Flags;
  DSP* ConnectionPoint;
};

struct Vector
{
  float x, y, z;
};

}  // namespace ksound
