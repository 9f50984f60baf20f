/*
 * Runs a program as a grandchild so its own peak memory and CPU time can be measured apart from
 * this benchmark. runMeasured starts this same executable with --measure, the output path, the
 * program and its arguments, and times the whole go-between from start to finish. That go-between
 * (measureChild) forks, sends the program's standard output to the file, execs it and waits for it
 * with wait4. It then prints one "PEAK_KB CPU_SECONDS EXIT" line, which runMeasured splits into a
 * ChildRun. bestCliRun repeats runMeasured and keeps the fastest run.
 */
#include "childrun.h"

#include "support/benchsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tv::bench {

QString cliProgram()
{
    // Another build may be measured the same way (an older one, say): TV_CLI names it.
    const QString other = qEnvironmentVariable("TV_CLI");
    // An unset or empty TV_CLI falls back to the path built in as TV_CLI_PROGRAM.
    return other.isEmpty() ? QStringLiteral(TV_CLI_PROGRAM) : other;
}

ChildRun runMeasured(const QString& program, const QStringList& arguments,
                     const QString& outputFile, int timeoutMs)
{
    QProcess process;
    ChildRun run;
    // The go-between's arguments are "--measure OUTPUT PROGRAM ARGS..."; an empty output file
    // becomes /dev/null.
    const QStringList goBetween =
        QStringList{QStringLiteral("--measure"),
                    outputFile.isEmpty() ? QStringLiteral("/dev/null") : outputFile, program} +
        arguments;
    // The wall time covers starting the go-between as well, so it is slightly more than the
    // program's own time.
    run.seconds = secondsOf([&] {
        process.start(QCoreApplication::applicationFilePath(), goBetween);
        // A killed go-between prints nothing, so the three-field check below fails and the run
        // stays unfinished.
        if (!process.waitForFinished(timeoutMs))
            process.kill();
    });
    process.waitForFinished(10000);
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    // Any reply other than exactly three fields returns the defaults: finished false, exitCode -1.
    if (process.exitStatus() != QProcess::NormalExit || fields.size() != 3)
        return run;
    // The peak arrives in kilobytes, so a field of 204800 becomes 200.0 megabytes.
    run.peakMegabytes = fields[0].toDouble() / 1024.0;
    run.cpuSeconds = fields[1].toDouble();
    run.exitCode = fields[2].toInt();
    // The go-between reports -1 when the program did not exit normally, for example when a signal
    // ended it.
    run.finished = run.exitCode >= 0;
    return run;
}

ChildRun bestCliRun(const QStringList& arguments, int rounds, int expectedExit,
                    const QString& outputFile)
{
    ChildRun best;
    for (int i = 0; i < rounds; ++i) {
        const ChildRun run = runMeasured(cliProgram(), arguments, outputFile);
        // One bad round discards the whole measurement and returns an unfinished ChildRun.
        if (!run.finished || run.exitCode != expectedExit) {
            out() << "run failed: exit " << run.exitCode << " " << arguments.join(u' ') << Qt::endl;
            return {};
        }
        // The first good run is always taken, because best starts out unfinished.
        if (!best.finished || run.seconds < best.seconds)
            best = run;
    }
    return best;
}

QString writeList(const QString& dir, const QString& name, const QStringList& urls)
{
    const QString path = dir + u'/' + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write((urls.join(u'\n') + u'\n').toUtf8());
    return path;
}

int measureChild(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const pid_t child = fork();
    if (child == 0) {
        // In the forked child, argv[0] is the output path, truncated and created with mode 0644.
        const int output = ::open(argv[0], O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nothing = ::open("/dev/null", O_WRONLY);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(nothing, STDERR_FILENO);
        ::execv(argv[1], argv + 1);
        // This line runs only if exec fails; 127 is then reported as the exit code.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 returns the resource use of this one child, not of the benchmark itself.
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child)
        return 1;
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    std::printf("%ld %.3f %d\n", usage.ru_maxrss, seconds(usage.ru_utime) + seconds(usage.ru_stime),
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}

} // namespace tv::bench
