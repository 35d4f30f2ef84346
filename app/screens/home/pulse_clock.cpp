/*
 * Steps a triangle wave on a timer while it is active and not paused. Both flags go through
 * update(), which starts or stops the timer; each timeout runs step(), which advances the phase
 * and publishes the value waveAt gives for it.
 */
#include "screens/home/pulse_clock.hpp"

#include <algorithm>

namespace tovra::app {

namespace {

constexpr int kDefaultInterval = 80;  // 12.5 steps a second: the glow moves by less than 1 % a step

}  // namespace

PulseClock::PulseClock(QObject* parent) : QObject(parent) {
    m_timer.setInterval(kDefaultInterval);
    connect(&m_timer, &QTimer::timeout, this, &PulseClock::step);
}

// Folds the phase into one cycle, then mirrors the second half. With duration 1800, phase 2700
// gives 3600 - 2700 = 900, so 0.5; phase -900 wraps to 2700 and gives the same.
double PulseClock::waveAt(qint64 phase, int duration) {
    if (duration <= 0) return 0;
    const qint64 cycle = 2LL * duration;
    phase %= cycle;
    if (phase < 0) phase += cycle;
    const qint64 up = phase <= duration ? phase : cycle - phase;
    return static_cast<double>(up) / duration;
}

void PulseClock::setActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    // Deactivating rewinds the wave, whereas pausing keeps phase and value.
    if (!active) {
        m_phase = 0;
        setValue(0);
    }
    update();
    emit activeChanged();
}

void PulseClock::setPaused(bool paused) {
    if (paused == m_paused) return;
    m_paused = paused;
    update();
    emit pausedChanged();
}

void PulseClock::setDuration(int duration) {
    // At least 1, so that the modulo in step() never divides by zero.
    duration = std::max(1, duration);
    if (duration == m_duration) return;
    m_duration = duration;
    emit durationChanged();
}

void PulseClock::setInterval(int interval) {
    interval = std::max(1, interval);
    if (interval == m_timer.interval()) return;
    m_timer.setInterval(interval);
    emit intervalChanged();
}

void PulseClock::update() {
    const bool run = m_active && !m_paused;
    if (run == m_timer.isActive()) return;
    if (run) {
        // Restarted so that time spent stopped is not added to the phase.
        m_sinceStep.start();
        m_timer.start();
    } else {
        m_timer.stop();
    }
    emit runningChanged();
}

// The phase moves by the time that really passed, so a late step does not slow the wave down.
void PulseClock::step() {
    m_phase = (m_phase + m_sinceStep.restart()) % (2LL * m_duration);
    setValue(waveAt(m_phase, m_duration));
}

void PulseClock::setValue(double value) {
    if (value == m_value) return;
    m_value = value;
    emit valueChanged();
}

}  // namespace tovra::app
