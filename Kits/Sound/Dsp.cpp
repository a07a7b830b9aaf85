/*
 * Builds and edits the graph of sound units and guards their parameters. A connection is one heap
 * object listed by both units it joins, so connect and disconnect change both lists together.
 * Calls that edit the graph hold the System's recursive lock, which lets release call remove, and
 * remove call disconnectAll, without blocking themselves. The System helpers at the end take no
 * lock of their own and rely on the caller's. A unit's life runs from newUnit or newBuiltInUnit,
 * which enter it in units_, to destroyUnit, which unlinks and deletes it.
 */
#include "Kits/Sound/Dsp.h"

#include "Kits/Sound/EffectUnits.h"
#include "Kits/Sound/System.h"
#include "Kits/Sound/TestHooks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ksound {

Result DSPConnection::setMix(float volume)
{
  // Zero is accepted and mutes the connection; gains above 1 are accepted too.
  if (volume < 0)
    return ERR_INVALID_PARAM;
  // A connection has no system pointer of its own, so it reaches the lock through its output unit.
  std::lock_guard<std::recursive_mutex> guard(output_->system_->lock_);
  mix_ = volume;
  return OK;
}

Result DSPConnection::getMix(float* volume)
{
  *volume = mix_;
  return OK;
}

Result DSPConnection::getInput(DSP** input)
{
  *input = input_;
  return OK;
}

Result DSPConnection::getOutput(DSP** output)
{
  *output = output_;
  return OK;
}

DSP::DSP(System* system, DSPType type, const DSPDescription& description)
  : system_(system), type_(type), description_(description)
{
  // Callbacks receive only the DSPState, so this back pointer is how they find their unit.
  state_.instance = this;
  userData_ = description_.userdata;
  // Without a paramdesc table no parameters are made, whatever numparameters says. A valid index
  // into parameters_ therefore also proves that paramdesc can be read.
  for (int i = 0; i < description_.numparameters && description_.paramdesc; ++i)
    parameters_.push_back(description_.paramdesc[i].defaultval);
}

DSP::~DSP()
{
  // The callback gets the state while the unit's members still exist, so it can free what it keeps
  // in plugindata.
  if (description_.release)
    description_.release(&state_);
}

Result DSP::setParameter(int index, float value)
{
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  if (index < 0 || size_t(index) >= parameters_.size())
    return ERR_INVALID_PARAM;
  // Both ends of the range are valid values. Anything outside is refused rather than clamped, and
  // the callback does not see it.
  const DSPParameterDesc& range = description_.paramdesc[index];
  if (value < range.min || value > range.max)
    return ERR_INVALID_PARAM;
  if (description_.setparameter)
  {
    // The callback runs before the value is stored: if it refuses, parameters_ keeps the old value
    // and getParameter goes on reporting that one.
    Result result = description_.setparameter(&state_, index, value);
    if (result != OK)
      return result;
  }
  parameters_[size_t(index)] = value;
  return OK;
}

Result DSP::getParameter(int index, float* value, char* valuestr, int valuestrlen)
{
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  if (index < 0 || size_t(index) >= parameters_.size())
    return ERR_INVALID_PARAM;
  // The stored value is the starting point; a getparameter callback may replace it and supplies
  // its own text.
  float current = parameters_[size_t(index)];
  char text[16] = {};
  if (description_.getparameter)
  {
    Result result = description_.getparameter(&state_, index, &current, text);
    if (result != OK)
      return result;
  }
  else
    std::snprintf(text, sizeof text, "%.2f", double(current));
  if (value)
    *value = current;
  if (valuestr && valuestrlen > 0)
  {
    // Cuts the text to fit and terminates it in any case: "0.50" with valuestrlen 4 comes out as
    // "0.5".
    std::strncpy(valuestr, text, size_t(valuestrlen - 1));
    valuestr[valuestrlen - 1] = '\0';
  }
  return OK;
}

Result DSP::getNumParameters(int* count)
{
  *count = int(parameters_.size());
  return OK;
}

Result DSP::setBypass(bool bypass)
{
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  bypass_ = bypass;
  return OK;
}

Result DSP::getBypass(bool* bypass)
{
  *bypass = bypass_;
  return OK;
}

Result DSP::setActive(bool active)
{
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  active_ = active;
  return OK;
}

Result DSP::getActive(bool* active)
{
  *active = active_;
  return OK;
}

Result DSP::setUserData(void* data)
{
  userData_ = data;
  return OK;
}

Result DSP::getUserData(void** data)
{
  KSOUND_ANSWER_INJECTED_FAILURE("DSP::getUserData");
  *data = userData_;
  return OK;
}

Result DSP::getInput(int index, DSP** input, DSPConnection** connection)
{
  KSOUND_ANSWER_INJECTED_FAILURE("DSP::getInput");
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  if (index < 0 || size_t(index) >= inputs_.size())
    return ERR_INVALID_PARAM;
  // Either result pointer may be null when the caller wants only the other. Indices follow the
  // order in which connections were made and shift down when an earlier one is removed.
  if (input)
    *input = inputs_[size_t(index)]->input_;
  if (connection)
    *connection = inputs_[size_t(index)];
  return OK;
}

Result DSP::getOutput(int index, DSP** output, DSPConnection** connection)
{
  KSOUND_ANSWER_INJECTED_FAILURE("DSP::getOutput");
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  if (index < 0 || size_t(index) >= outputs_.size())
    return ERR_INVALID_PARAM;
  if (output)
    *output = outputs_[size_t(index)]->output_;
  if (connection)
    *connection = outputs_[size_t(index)];
  return OK;
}

Result DSP::getNumInputs(int* count)
{
  KSOUND_ANSWER_INJECTED_FAILURE("DSP::getNumInputs");
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  *count = int(inputs_.size());
  return OK;
}

Result DSP::getNumOutputs(int* count)
{
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  *count = int(outputs_.size());
  return OK;
}

Result DSP::addInput(DSP* input, DSPConnection** connection)
{
  KSOUND_ANSWER_INJECTED_FAILURE("DSP::addInput");
  // A unit cannot feed itself directly. An existing link to the same input is not looked for, so a
  // second call adds a second connection and the input is listed twice.
  if (!input || input == this)
    return ERR_INVALID_PARAM;
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  DSPConnection* made = system_->connect(this, input);
  if (connection)
    *connection = made;
  return OK;
}

Result DSP::disconnectFrom(DSP* other)
{
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  // Walks a copy because disconnect erases from inputs_ and would invalidate the loop's iterators.
  // Parallel connections to the same unit all go; if there are none, the call still returns OK.
  for (DSPConnection* connection : std::vector<DSPConnection*>(inputs_))
    if (connection->input_ == other)
      system_->disconnect(connection);
  for (DSPConnection* connection : std::vector<DSPConnection*>(outputs_))
    if (connection->output_ == other)
      system_->disconnect(connection);
  return OK;
}

Result DSP::disconnectAll(bool inputs, bool outputs)
{
  KSOUND_ANSWER_INJECTED_FAILURE("DSP::disconnectAll");
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  if (inputs)
    for (DSPConnection* connection : std::vector<DSPConnection*>(inputs_))
      system_->disconnect(connection);
  // This copy is taken only after the input side is done, so it holds no connection deleted above.
  if (outputs)
    for (DSPConnection* connection : std::vector<DSPConnection*>(outputs_))
      system_->disconnect(connection);
  return OK;
}

Result DSP::remove()
{
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  // The neighbours must be noted first, since disconnectAll deletes the connections that name
  // them.
  std::vector<DSP*> feeders, fed;
  for (DSPConnection* connection : inputs_)
    feeders.push_back(connection->input_);
  for (DSPConnection* connection : outputs_)
    fed.push_back(connection->output_);
  disconnectAll(true, true);
  // Joins each former input to each former output: feeders A and B with one output C give A to C
  // and B to C. The new connections start at mix 1, so the old levels are not carried over. With
  // no neighbour on one side nothing is joined.
  for (DSP* output : fed)
    for (DSP* input : feeders)
      system_->connect(output, input);
  return OK;
}

Result DSP::reset()
{
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  return description_.reset ? description_.reset(&state_) : OK;
}

Result DSP::getInfo(char* name, unsigned* version, int* channels, int* configwidth, int* configheight)
{
  KSOUND_ANSWER_INJECTED_FAILURE("DSP::getInfo");
  if (name)
  {
    // Copies the whole fixed-size field, so the caller's buffer must be at least as large as
    // description_.name, however short the name is.
    std::memcpy(name, description_.name, sizeof description_.name);
    name[sizeof description_.name - 1] = '\0';
  }
  if (version)
    *version = description_.version;
  if (channels)
    *channels = description_.channels;
  if (configwidth)
    *configwidth = description_.configwidth;
  if (configheight)
    *configheight = description_.configheight;
  return OK;
}

Result DSP::getType(DSPType* type)
{
  *type = type_;
  return OK;
}

Result DSP::getSystemObject(System** system)
{
  *system = system_;
  return OK;
}

Result DSP::release()
{
  // Kept in a local because destroyUnit deletes this object while the guard still has to unlock
  // the system's mutex.
  System* system = system_;
  // The system lock is held by the mixer for a whole block: taking it waits
  // until no read callback of this unit is running.
  std::lock_guard<std::recursive_mutex> guard(system->lock_);
  if (voice_ >= 0 || system->isStructuralUnit(this))
    return ERR_INVALID_PARAM;   // channel and group units go with their owner
  for (size_t slot = 0; slot < system->voices_.size(); ++slot)
    if (System::holdsVoice(system->voices_[slot]) && system->voices_[slot].source == this)
      system->endVoice(int(slot), false);   // a stopped voice's tail is cut: it reads this unit
  remove();   // a unit inside a group's chain leaves the chain joined
  system->destroyUnit(this);
  return OK;
}

std::vector<float> DSP::lastBlock() const
{
  // The copy is made under the lock, so the mixer cannot rewrite the block halfway through.
  std::lock_guard<std::recursive_mutex> guard(system_->lock_);
  return std::vector<float>(block_.begin(), block_.end());
}

bool System::isStructuralUnit(const DSP* dsp) const
{
  if (dsp == soundcard_ || dsp == sfxReverb_)
    return true;
  // A group's head and mix target may be the same unit or two; either one belongs to the group.
  for (const auto& group : groups_)
    if (dsp == group->head_ || dsp == group->mixTarget_)
      return true;
  return false;
}

DSP* System::newUnit(DSPType type, const char* name)
{
  // The zeroed description has no callbacks and no parameters, and it leaves the last byte of name
  // as the terminator strncpy may not write.
  DSPDescription description = {};
  std::strncpy(description.name, name, sizeof description.name - 1);
  DSP* unit = new DSP(this, type, description);
  units_.push_back(unit);
  return unit;
}

DSP* System::newBuiltInUnit(DSPType type)
{
  DSPDescription description = {};
  // An unknown type returns null before anything is allocated or listed.
  if (!builtInUnitDescription(type, &description))
    return nullptr;
  DSP* unit = new DSP(this, type, description);
  units_.push_back(unit);
  description.create(&unit->state_);   // the built-in units' creation cannot fail
  return unit;
}

DSPConnection* System::connect(DSP* output, DSP* input)
{
  auto* connection = new DSPConnection;
  connection->output_ = output;
  connection->input_ = input;
  // Listed at both ends: the output unit finds its sources through inputs_, and the input unit its
  // listeners through outputs_.
  output->inputs_.push_back(connection);
  input->outputs_.push_back(connection);
  return connection;
}

void System::disconnect(DSPConnection* connection)
{
  auto& inputs = connection->output_->inputs_;
  inputs.erase(std::remove(inputs.begin(), inputs.end(), connection), inputs.end());
  auto& outputs = connection->input_->outputs_;
  outputs.erase(std::remove(outputs.begin(), outputs.end(), connection), outputs.end());
  // A voice may still point at this connection as its reverb send; clearing that pointer before
  // the delete keeps it from dangling.
  for (Voice& voice : voices_)
    if (voice.reverbSend == connection)
      voice.reverbSend = nullptr;
  delete connection;
}

void System::destroyUnit(DSP* dsp)
{
  // Links go first, because disconnect edits this unit's lists as well as its neighbours'.
  // Deleting the unit last then runs its release callback.
  for (DSPConnection* connection : std::vector<DSPConnection*>(dsp->inputs_))
    disconnect(connection);
  for (DSPConnection* connection : std::vector<DSPConnection*>(dsp->outputs_))
    disconnect(connection);
  units_.erase(std::remove(units_.begin(), units_.end(), dsp), units_.end());
  delete dsp;
}

}  // namespace ksound
