#pragma once

#include <QList>

#include <utility>

// The test double of a modal seam (see shell/Seam.h): while alive it answers
// every request of `Service` from a script of answers, or with a default,
// and records every request.
template <typename Service, typename Request, typename Answer>
class ScriptedSeam {
public:
    explicit ScriptedSeam(Answer defaultAnswer = Answer())
        : m_defaultAnswer(std::move(defaultAnswer))
    {
        Service::setHandler([this](const Request &request) { return answer(request); });
    }
    virtual ~ScriptedSeam() { Service::setHandler({}); }
    ScriptedSeam(const ScriptedSeam &) = delete;
    ScriptedSeam &operator=(const ScriptedSeam &) = delete;

    // The next request gets this answer; answers are used in order.
    void setNextAnswer(Answer answer) { m_answers.append(std::move(answer)); }
    // Used when no scripted answer is left.
    void setDefaultAnswer(Answer answer) { m_defaultAnswer = std::move(answer); }

    const QList<Request> &requests() const { return m_requests; }
    void clear() { m_requests.clear(); }

protected:
    virtual Answer defaultAnswer(const Request &) const { return m_defaultAnswer; }

private:
    Answer answer(const Request &request)
    {
        m_requests.append(request);
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        return defaultAnswer(request);
    }

    QList<Answer> m_answers;
    Answer m_defaultAnswer;
    QList<Request> m_requests;
};
