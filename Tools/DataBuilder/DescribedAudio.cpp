/*
 * Parsing collects one clip in a local record and appends it to the file only after its options
 * are valid and its local ID is claimed, so a rejected line adds no clip; writing later passes the
 * kept records to the context's audio writer.
 */
#include "Tools/DataBuilder/DescribedAudio.h"

#include "Tools/DataBuilder/DescribedValues.h"

#include <set>

// audio <local ID> <name> <sound file> [load-type 0|1|2] [preload on|off] [background on|off] [3d on|off]
bool ParseAudioStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    DescribedAudio audio;
    // Four fixed tokens plus name and value pairs make an even count: "audio 5 Beep beep.wav
    // preload on" has 6, while a trailing option without its value makes the count odd and fails.
    bool ok = tokens.size() >= 4 && tokens.size() % 2 == 0 && ParseValue(tokens[1], audio.localIdentifier) &&
              !tokens[3].empty();
    std::set<std::string> given;
    const auto onOff = [](const std::string& value, bool& out) {
        out = value == "on";
        return value == "on" || value == "off";
    };
    for (size_t i = 4; ok && i + 1 < tokens.size(); i += 2)
    {
        const std::string& option = tokens[i];
        const std::string& value = tokens[i + 1];
        // A repeated option fails here, even with the same value; the branches below start with
        // "ok &&" so that a valid value cannot undo that failure.
        ok = given.insert(option).second;
        if (option == "load-type")
            ok = ok && ParseValue(value, audio.loadType) && audio.loadType >= 0 && audio.loadType <= 2;
        else if (option == "preload")
            ok = ok && onOff(value, audio.preload);
        else if (option == "background")
            ok = ok && onOff(value, audio.background);
        else if (option == "3d")
            ok = ok && onOff(value, audio.legacy3D);
        else
            ok = false;
    }
    if (!ok)
    {
        error = "audio needs: local ID, name, sound file, then optionally load-type <0|1|2>, preload <on|off>, "
                "background <on|off> and 3d <on|off>";
        return false;
    }
    audio.name = tokens[2];
    audio.path = tokens[3];
    audio.line = line;
    // Claimed last, so that a malformed line does not take up an ID.
    if (!ClaimLocalID(audio.localIdentifier, file, error))
        return false;
    file.audio.push_back(audio);
    return true;
}

bool WriteDescribedAudio(FileBuild& build, std::string& error)
{
    // The lambda calls the writer without testing it, so its presence is passed along here.
    return WriteAssets(build.file.audio, "audio", build.context.writeAudio != nullptr, "reads sound files",
                       [&](const DescribedAudio& audio, std::string& problem) {
                           // Every clip gets the same resource name and build.resource, since the
                           // file's clips share one resource file.
                           return build.context.writeAudio(audio, DescribedPath(build, audio.path),
                                                           build.context.resourceFolder + ResourceFileName(build.file.name),
                                                           build.resource,
                                                           build.writer, problem);
                       },
                       error);
}
