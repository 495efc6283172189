//! A stream state machine that moves its seed out with `project_replace` and moves on with `Pin::set`.
//!
//! `Unfold` turns a seed and an async step function into a stream: each step
//! takes the seed by value and resolves to the next item and the next seed,
//! or to `None` at the end. The seed is moved out of the pinned state enum
//! with `project_replace`, which needs no `Default` or `Clone` of it, and
//! each new state is put in place with `Pin::set`, which drops the old one
//! in place.

use std::future::{poll_fn, Future};
use std::pin::{pin, Pin};
use std::task::{ready, Context, Poll, Waker};

use kelvane::kelvane;

/// A source of items that are ready one poll at a time, like `futures::Stream`.
trait Stream {
    type Item;

    /// The next item, `Ready(None)` at the end, or `Pending`.
    fn poll_next(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<Option<Self::Item>>;
}

/// Where an `Unfold` stands between two items.
#[kelvane(project = UnfoldStateProj, project_replace = UnfoldStateOwn)]
enum UnfoldState<T, Fut> {
    /// The seed of the next step.
    Seed(T),
    /// The step running, pinned because it is polled.
    Step(#[pin] Fut),
    /// Finished, or between taking the seed and starting the step.
    Empty,
}

/// The stream of the items that `step` produces from a seed, one step at a time.
#[kelvane]
struct Unfold<T, F, Fut> {
    step: F,
    #[pin]
    state: UnfoldState<T, Fut>,
}

fn unfold<T, F, Fut>(seed: T, step: F) -> Unfold<T, F, Fut> {
    Unfold {
        step,
        state: UnfoldState::Seed(seed),
    }
}

impl<T, F, Fut, Item> Stream for Unfold<T, F, Fut>
where
    F: FnMut(T) -> Fut,
    Fut: Future<Output = Option<(Item, T)>>,
{
    type Item = Item;

    fn poll_next(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<Option<Item>> {
        let mut this = self.project();
        if let UnfoldStateProj::Seed(_) = this.state.as_mut().project() {
            // Only a `Seed` is replaced: a running step must not be dropped here.
            let old = this.state.as_mut().project_replace(UnfoldState::Empty);
            if let UnfoldStateOwn::Seed(seed) = old {
                this.state.set(UnfoldState::Step((this.step)(seed)));
            }
        }
        let output = match this.state.as_mut().project() {
            UnfoldStateProj::Step(step) => ready!(step.poll(cx)),
            UnfoldStateProj::Empty => return Poll::Ready(None),
            UnfoldStateProj::Seed(_) => unreachable!("a seed was turned into a step above"),
        };
        match output {
            Some((item, seed)) => {
                this.state.set(UnfoldState::Seed(seed));
                Poll::Ready(Some(item))
            }
            None => {
                this.state.set(UnfoldState::Empty);
                Poll::Ready(None)
            }
        }
    }
}

/// Pending once, waking its task, then ready.
async fn yield_now() {
    let mut yielded = false;
    poll_fn(|cx| {
        if yielded {
            return Poll::Ready(());
        }
        yielded = true;
        cx.waker().wake_by_ref();
        Poll::Pending
    })
    .await;
}

/// Polls `stream` to its end and returns its items and the number of polls.
///
/// Every step here wakes its task before it returns `Pending`, so the loop
/// polls again at once, with a waker that does nothing.
fn collect<S: Stream>(stream: S) -> (Vec<S::Item>, u32) {
    let mut stream = pin!(stream);
    let mut cx = Context::from_waker(Waker::noop());
    let mut items = Vec::new();
    let mut polls = 0;
    loop {
        polls += 1;
        match stream.as_mut().poll_next(&mut cx) {
            Poll::Ready(Some(item)) => items.push(item),
            Poll::Ready(None) => return (items, polls),
            Poll::Pending => {}
        }
    }
}

fn main() {
    // The seed is the text not yet split, a `String` moved from step to step.
    let words = unfold(
        String::from("pinned state machine"),
        |rest: String| async move {
            yield_now().await;
            let rest = rest.trim_start();
            if rest.is_empty() {
                return None;
            }
            let end = rest.find(' ').unwrap_or(rest.len());
            Some((rest[..end].to_owned(), rest[end..].to_owned()))
        },
    );
    let (words, polls) = collect(words);
    assert_eq!(words, ["pinned", "state", "machine"]);
    assert_eq!(polls, 8, "each of the four steps is pending once");
    println!("unfold: {words:?} after {polls} polls");
}
