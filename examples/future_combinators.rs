//! Two future combinators built on pin projection, driven by a tiny executor.
//!
//! `Map` applies a function to the output of the future it holds pinned;
//! `Join` polls two futures to completion, each kept in a `MaybeDone` state
//! enum whose output it takes with `project_replace`.

use std::future::Future;
use std::pin::{pin, Pin};
use std::sync::Arc;
use std::task::{ready, Context, Poll, Wake, Waker};
use std::thread::{self, Thread};

use kelvane::kelvane;

/// A future that applies `f` to the output of `future`.
#[kelvane]
struct Map<Fut, F> {
    #[pin]
    future: Fut,
    f: Option<F>,
}

impl<Fut, F> Map<Fut, F> {
    fn new(future: Fut, f: F) -> Self {
        Self { future, f: Some(f) }
    }
}

impl<Fut: Future, F: FnOnce(Fut::Output) -> T, T> Future for Map<Fut, F> {
    type Output = T;

    fn poll(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<T> {
        let this = self.project();
        let output = ready!(this.future.poll(cx));
        let f = this.f.take().expect("`Map` polled after completion");
        Poll::Ready(f(output))
    }
}

/// One side of a `Join`: still running, finished with its output, or emptied.
#[kelvane(project = MaybeDoneProj, project_replace = MaybeDoneOwn)]
enum MaybeDone<Fut: Future> {
    Running(#[pin] Fut),
    Done(Fut::Output),
    Taken,
}

impl<Fut: Future> MaybeDone<Fut> {
    /// Polls the future while it runs; true once its output is stored.
    fn poll_done(mut self: Pin<&mut Self>, cx: &mut Context<'_>) -> bool {
        let output = match self.as_mut().project() {
            MaybeDoneProj::Running(future) => match future.poll(cx) {
                Poll::Ready(output) => output,
                Poll::Pending => return false,
            },
            MaybeDoneProj::Done(_) => return true,
            MaybeDoneProj::Taken => panic!("`Join` polled after completion"),
        };
        self.set(Self::Done(output));
        true
    }

    /// Moves the stored output out, leaving `Taken` in place.
    fn take_output(self: Pin<&mut Self>) -> Fut::Output {
        match self.project_replace(Self::Taken) {
            MaybeDoneOwn::Done(output) => output,
            MaybeDoneOwn::Running(_) | MaybeDoneOwn::Taken => {
                unreachable!("the output is taken only once both futures are done")
            }
        }
    }
}

/// A future that completes with the outputs of both `a` and `b`.
#[kelvane]
struct Join<A: Future, B: Future> {
    #[pin]
    a: MaybeDone<A>,
    #[pin]
    b: MaybeDone<B>,
}

fn join<A: Future, B: Future>(a: A, b: B) -> Join<A, B> {
    Join {
        a: MaybeDone::Running(a),
        b: MaybeDone::Running(b),
    }
}

impl<A: Future, B: Future> Future for Join<A, B> {
    type Output = (A::Output, B::Output);

    fn poll(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<Self::Output> {
        let mut this = self.project();
        let a_done = this.a.as_mut().poll_done(cx);
        let b_done = this.b.as_mut().poll_done(cx);
        if a_done && b_done {
            Poll::Ready((this.a.take_output(), this.b.take_output()))
        } else {
            Poll::Pending
        }
    }
}

/// A future that stays pending `polls` times, waking itself each time.
struct YieldTimes {
    polls: u32,
}

impl Future for YieldTimes {
    type Output = ();

    fn poll(mut self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<()> {
        if self.polls == 0 {
            return Poll::Ready(());
        }
        self.polls -= 1;
        cx.waker().wake_by_ref();
        Poll::Pending
    }
}

/// Wakes the executor's thread.
struct ThreadWaker(Thread);

impl Wake for ThreadWaker {
    fn wake(self: Arc<Self>) {
        self.0.unpark();
    }
}

/// Polls `future` to completion on this thread; returns its output and the number of polls.
fn block_on<F: Future>(future: F) -> (F::Output, u32) {
    let mut future = pin!(future);
    let waker = Waker::from(Arc::new(ThreadWaker(thread::current())));
    let mut cx = Context::from_waker(&waker);
    let mut polls = 1;
    loop {
        if let Poll::Ready(output) = future.as_mut().poll(&mut cx) {
            return (output, polls);
        }
        thread::park();
        polls += 1;
    }
}

fn main() {
    let doubled = Map::new(
        async {
            YieldTimes { polls: 2 }.await;
            21
        },
        |n| n * 2,
    );
    let (value, polls) = block_on(doubled);
    println!("map: 21 doubled is {value} after {polls} polls");

    let word = Map::new(async { "pinned" }, str::to_uppercase);
    let count = async {
        YieldTimes { polls: 3 }.await;
        3_u32
    };
    let ((word, count), polls) = block_on(join(word, count));
    println!("join: ({word:?}, {count}) after {polls} polls");
}
