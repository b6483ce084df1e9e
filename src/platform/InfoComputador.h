#pragma once

#include <QString>

namespace zelt {

// What the sign-in reports about the workstation, from Linux's own sources.
struct InfoComputador
{
    QString cpu;          // processor name (/proc/cpuinfo "model name")
    double cpuFreq = 0;   // its clock in MHz as the kernel reports it
    QString ip;           // first IPv4 address of an interface that is up, not loopback
    QString computador;   // host name
    QString grupoTrabalho; // DNS domain of the host
    QString identificacao; // login name of the user running the program
    qint64 memoria = 0;   // physical memory in bytes
    QString sistema;      // operating system's product name
    QString resolucao;    // primary screen "WIDTHxHEIGHT"
};

InfoComputador lerInfoComputador();

// The first local IPv4 address (empty when the machine has none but loopback).
QString ipLocal();

} // namespace zelt
