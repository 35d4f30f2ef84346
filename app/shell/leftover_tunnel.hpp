#pragma once

#include <QCoro/QCoroTask>

namespace tovra::app {

class ConnectionController;
class ServiceClient;

// A tunnel left up by an earlier run (killed, crashed, signed off while connected) would carry
// traffic while every screen says "not connected", with nothing to stop it. Asks STATUS once and,
// if a tunnel runs and the user has not started anything meanwhile, sends STOP.
// True when a tunnel was stopped.
QCoro::Task<bool> stopLeftoverTunnel(const ServiceClient& client, ConnectionController& controller);

}  // namespace tovra::app
