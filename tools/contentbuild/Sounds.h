// The game's five sounds, synthesised: complete RIFF/WAVE files, 16-bit PCM mono 22050 Hz.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace cb {

constexpr int kSampleRate = 22050;

// The recipes the media list may name.
QStringList SoundRecipes();

// A WAVE file made by the named recipe; empty for an unknown name.
QByteArray SynthesizeSound(const QString& recipe);

}  // namespace cb
