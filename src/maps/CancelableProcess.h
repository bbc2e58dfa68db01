#pragma once

#include <QObject>

/// A long operation that the user can stop from the progress indicator.
///
/// Implementers derive from QObject first and from this interface after it,
/// and report the end of a cancelled operation through their own signals.
class CancelableProcess
{
public:
    virtual ~CancelableProcess() = default;

    /// Asks the running operation to stop and returns at once; harmless when
    /// nothing runs.
    virtual void cancelRequest() = 0;
};

// Lets qobject_cast find the cancel interface of a QObject that declares it (Q_INTERFACES).
Q_DECLARE_INTERFACE(CancelableProcess, "eu.ombrelin.CancelableProcess")
