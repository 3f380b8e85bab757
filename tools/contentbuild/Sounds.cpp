#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace cb {

namespace {

constexpr double kPi = 3.14159265358979323846;

using TBuffer = std::vector<double>;

TBuffer Silence(double seconds)
{
  return TBuffer(static_cast<size_t>(seconds * kSampleRate), 0.0);
}

// Adds a note: a sum of harmonics (multiple of the frequency, weight) shaped by a short
// linear attack and an exponential decay.
void AddNote(TBuffer& buf, double start, double length, double freq, double gain,
             double decay, std::initializer_list<std::pair<double, double>> harmonics,
             double attack = 0.004)
{
  const auto first = static_cast<size_t>(start * kSampleRate);
  const auto count = static_cast<size_t>(length * kSampleRate);
  for (size_t i = 0; i < count && first + i < buf.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    double env = std::exp(-t / decay);
    if (t < attack)
      env *= t / attack;
    const double tail = length - t;  // a short fade so no note ends in a step
    if (tail < 0.01)
      env *= std::max(0.0, tail / 0.01);
    double v = 0;
    for (auto [mult, weight] : harmonics)
      v += weight * std::sin(2 * kPi * freq * mult * t);
    buf[first + i] += gain * env * v;
  }
}

// A soft, short tick: a quickly damped mid tone with a touch of its octave.
TBuffer Click()
{
  TBuffer b = Silence(0.04);
  AddNote(b, 0, 0.04, 1400, 0.28, 0.006, {{1, 1.0}, {2, 0.25}}, 0.001);
  AddNote(b, 0, 0.04, 520, 0.16, 0.010, {{1, 1.0}}, 0.001);
  return b;
}

// A low two-tone buzz, odd harmonics for a reedy edge.
TBuffer Error()
{
  TBuffer b = Silence(0.36);
  const std::initializer_list<std::pair<double, double>> buzz = {
      {1, 1.0}, {3, 0.33}, {5, 0.2}, {7, 0.12}};
  AddNote(b, 0.00, 0.16, 233.08, 0.45, 0.30, buzz, 0.008);
  AddNote(b, 0.18, 0.18, 185.00, 0.45, 0.30, buzz, 0.008);
  return b;
}

// A rising arpeggio C5 E5 G5 C6 with a ringing last note.
TBuffer LevelUp()
{
  TBuffer b = Silence(0.95);
  const std::initializer_list<std::pair<double, double>> bell = {{1, 1.0}, {2, 0.35}, {3, 0.12}};
  const double notes[] = {523.25, 659.25, 783.99};
  for (int i = 0; i < 3; ++i)
    AddNote(b, 0.11 * i, 0.30, notes[i], 0.30, 0.18, bell);
  AddNote(b, 0.33, 0.62, 1046.50, 0.34, 0.28, bell);
  AddNote(b, 0.33, 0.62, 1318.51, 0.12, 0.22, {{1, 1.0}});
  return b;
}

// A bright two-note chime, G5 then C6, with bell-like overtones.
TBuffer TrueAnswer()
{
  TBuffer b = Silence(0.75);
  const std::initializer_list<std::pair<double, double>> chime = {
      {1, 1.0}, {2.0, 0.4}, {3.0, 0.15}, {4.2, 0.06}};
  AddNote(b, 0.00, 0.45, 783.99, 0.30, 0.20, chime, 0.002);
  AddNote(b, 0.12, 0.63, 1046.50, 0.34, 0.26, chime, 0.002);
  return b;
}

// A gentle falling tone from A4 to A3 with a slight wobble.
TBuffer FalseAnswer()
{
  TBuffer b = Silence(0.55);
  double phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double f = 440.0 * std::pow(0.5, t / 0.5) * (1 + 0.012 * std::sin(2 * kPi * 7 * t));
    phase += 2 * kPi * f / kSampleRate;
    double env = std::min(1.0, t / 0.01) * std::min(1.0, (0.55 - t) / 0.12);
    b[i] = 0.36 * env * (std::sin(phase) + 0.18 * std::sin(2 * phase) + 0.08 * std::sin(3 * phase));
  }
  return b;
}

const std::map<QString, std::function<TBuffer()>>& Recipes()
{
  static const std::map<QString, std::function<TBuffer()>> recipes = {
      {"click", Click},           {"error", Error},         {"levelup", LevelUp},
      {"trueanswer", TrueAnswer}, {"falseanswer", FalseAnswer},
  };
  return recipes;
}

void Put16(QByteArray& b, quint16 v)
{
  b.append(static_cast<char>(v & 0xFF));
  b.append(static_cast<char>(v >> 8));
}

void Put32(QByteArray& b, quint32 v)
{
  for (int i = 0; i < 4; ++i)
    b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

QByteArray ToWave(const TBuffer& samples)
{
  const quint32 dataSize = static_cast<quint32>(samples.size() * 2);
  QByteArray b;
  b.append("RIFF");
  Put32(b, 36 + dataSize);
  b.append("WAVE");
  b.append("fmt ");
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, kSampleRate);
  Put32(b, kSampleRate * 2);
  Put16(b, 2);
  Put16(b, 16);
  b.append("data");
  Put32(b, dataSize);
  for (double s : samples) {
    const long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
    Put16(b, static_cast<quint16>(static_cast<qint16>(v)));
  }
  return b;
}

}  // namespace

QStringList SoundRecipes()
{
  QStringList r;
  for (const auto& [name, fn] : Recipes())
    r << name;
  return r;
}

QByteArray SynthesizeSound(const QString& recipe)
{
  auto it = Recipes().find(recipe);
  if (it == Recipes().end())
    return {};
  return ToWave(it->second());
}

}  // namespace cb
