//! Token streams of the macro's own over the compiler's leaf tokens, handed over in one call.
//!
//! Every operation on a `proc_macro::TokenStream` is a call into the compiler across its
//! bridge, which costs as much as building a few dozen trees here: appending one token to
//! a compiler stream costs a call, so does cloning or dropping one. A stream here is a
//! vector of trees on the macro's side instead. Its identifiers, punctuation and literals
//! are the compiler's own values, which live on the macro's side already; a group read
//! from the input keeps the compiler's group, opened on first use and written out again
//! as it is. The output reaches the compiler in one call per group that the macro built.

use std::cell::OnceCell;
use std::fmt;
use std::rc::Rc;
use std::str::FromStr;

#[cfg(not(test))]
use proc_macro as compiler;
#[cfg(test)]
use proc_macro2 as compiler;

use compiler::{Delimiter, Ident, Literal, Punct, Span};

/// A sequence of token trees.
#[derive(Clone, Default)]
pub(crate) struct TokenStream {
    trees: Vec<TokenTree>,
}

/// A token tree: a group, an identifier, a punctuation character or a literal.
#[derive(Clone)]
pub(crate) enum TokenTree {
    Group(Group),
    Ident(Ident),
    Punct(Punct),
    Literal(Literal),
}

/// A delimited stream, built here or read from the compiler; its clones share the stream.
#[derive(Clone)]
pub(crate) struct Group {
    delimiter: Delimiter,
    /// The whole group, its opening and its closing delimiter.
    spans: [Span; 3],
    /// Whether `set_span` gave the group one span for all three.
    respanned: bool,
    content: Content,
}

/// What a group holds.
#[derive(Clone)]
enum Content {
    Built(Rc<BuiltGroup>),
    Read(Rc<ReadGroup>),
}

/// The trees of a group built here, and the compiler's group once one copy is written out:
/// the others clone it rather than have their trees made again.
struct BuiltGroup {
    stream: TokenStream,
    written: OnceCell<compiler::Group>,
}

/// A group of the compiler's, and its trees once read.
struct ReadGroup {
    group: compiler::Group,
    stream: OnceCell<TokenStream>,
}

impl TokenStream {
    pub(crate) fn new() -> Self {
        Self::default()
    }

    pub(crate) fn is_empty(&self) -> bool {
        self.trees.is_empty()
    }

    /// The trees, for reading.
    pub(crate) fn trees(&self) -> &[TokenTree] {
        &self.trees
    }

    /// The trees, taken.
    pub(crate) fn into_trees(self) -> Vec<TokenTree> {
        self.trees
    }

    /// Appends `tree`.
    pub(crate) fn push(&mut self, tree: TokenTree) {
        self.trees.push(tree);
    }

    /// Appends the tokens of `other`.
    pub(crate) fn append(&mut self, other: &Self) {
        self.append_trees(&other.trees);
    }

    /// Appends copies of `trees`.
    pub(crate) fn append_trees(&mut self, trees: &[TokenTree]) {
        self.trees.extend_from_slice(trees);
    }

    /// Appends the tokens of `other`, taking its trees.
    pub(crate) fn append_owned(&mut self, other: Self) {
        if self.is_empty() {
            *self = other;
            return;
        }
        self.trees.extend(other.trees);
    }

    /// The compiler's stream of these tokens, made in one call.
    fn into_compiler(self) -> compiler::TokenStream {
        self.trees
            .into_iter()
            .map(TokenTree::into_compiler)
            .collect()
    }
}

impl From<compiler::TokenStream> for TokenStream {
    /// The trees of `stream`; its groups are opened when read.
    fn from(stream: compiler::TokenStream) -> Self {
        stream.into_iter().map(TokenTree::from).collect()
    }
}

impl From<TokenStream> for compiler::TokenStream {
    fn from(tokens: TokenStream) -> Self {
        tokens.into_compiler()
    }
}

impl From<Vec<TokenTree>> for TokenStream {
    fn from(trees: Vec<TokenTree>) -> Self {
        Self { trees }
    }
}

impl From<&[TokenTree]> for TokenStream {
    fn from(trees: &[TokenTree]) -> Self {
        Self {
            trees: trees.to_vec(),
        }
    }
}

impl From<TokenTree> for TokenStream {
    fn from(tree: TokenTree) -> Self {
        Self { trees: vec![tree] }
    }
}

impl FromIterator<TokenTree> for TokenStream {
    fn from_iter<I: IntoIterator<Item = TokenTree>>(trees: I) -> Self {
        Self {
            trees: trees.into_iter().collect(),
        }
    }
}

impl FromIterator<TokenStream> for TokenStream {
    fn from_iter<I: IntoIterator<Item = TokenStream>>(streams: I) -> Self {
        let mut tokens = Self::new();
        tokens.extend(streams);
        tokens
    }
}

impl Extend<TokenTree> for TokenStream {
    fn extend<I: IntoIterator<Item = TokenTree>>(&mut self, trees: I) {
        self.trees.extend(trees);
    }
}

impl Extend<TokenStream> for TokenStream {
    fn extend<I: IntoIterator<Item = TokenStream>>(&mut self, streams: I) {
        for stream in streams {
            self.append_owned(stream);
        }
    }
}

impl IntoIterator for TokenStream {
    type Item = TokenTree;
    type IntoIter = std::vec::IntoIter<TokenTree>;

    fn into_iter(self) -> Self::IntoIter {
        self.trees.into_iter()
    }
}

impl FromStr for TokenStream {
    type Err = compiler::LexError;

    fn from_str(source: &str) -> Result<Self, Self::Err> {
        source.parse::<compiler::TokenStream>().map(Self::from)
    }
}

impl fmt::Display for TokenStream {
    fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        fmt::Display::fmt(&self.clone().into_compiler(), formatter)
    }
}

#[cfg(test)]
impl fmt::Debug for TokenStream {
    fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        fmt::Debug::fmt(&self.clone().into_compiler(), formatter)
    }
}

impl TokenTree {
    pub(crate) fn span(&self) -> Span {
        match self {
            Self::Group(group) => group.span(),
            Self::Ident(ident) => ident.span(),
            Self::Punct(punct) => punct.span(),
            Self::Literal(literal) => literal.span(),
        }
    }

    pub(crate) fn set_span(&mut self, span: Span) {
        match self {
            Self::Group(group) => group.set_span(span),
            Self::Ident(ident) => ident.set_span(span),
            Self::Punct(punct) => punct.set_span(span),
            Self::Literal(literal) => literal.set_span(span),
        }
    }

    fn into_compiler(self) -> compiler::TokenTree {
        match self {
            Self::Group(group) => compiler::TokenTree::Group(group.into_compiler()),
            Self::Ident(ident) => compiler::TokenTree::Ident(ident),
            Self::Punct(punct) => compiler::TokenTree::Punct(punct),
            Self::Literal(literal) => compiler::TokenTree::Literal(literal),
        }
    }
}

impl From<Group> for TokenTree {
    fn from(group: Group) -> Self {
        Self::Group(group)
    }
}

impl From<compiler::TokenTree> for TokenTree {
    fn from(tree: compiler::TokenTree) -> Self {
        match tree {
            compiler::TokenTree::Group(group) => Self::Group(Group::from(group)),
            compiler::TokenTree::Ident(ident) => Self::Ident(ident),
            compiler::TokenTree::Punct(punct) => Self::Punct(punct),
            compiler::TokenTree::Literal(literal) => Self::Literal(literal),
        }
    }
}

impl fmt::Display for TokenTree {
    fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self {
            Self::Group(group) => fmt::Display::fmt(group, formatter),
            Self::Ident(ident) => fmt::Display::fmt(ident, formatter),
            Self::Punct(punct) => fmt::Display::fmt(punct, formatter),
            Self::Literal(literal) => fmt::Display::fmt(literal, formatter),
        }
    }
}

impl Group {
    /// A group around `stream`, at `Span::call_site()`.
    pub(crate) fn new(delimiter: Delimiter, stream: TokenStream) -> Self {
        Self {
            delimiter,
            spans: [Span::call_site(); 3],
            respanned: false,
            content: Content::Built(Rc::new(BuiltGroup {
                stream,
                written: OnceCell::new(),
            })),
        }
    }

    pub(crate) fn delimiter(&self) -> Delimiter {
        self.delimiter
    }

    /// The trees inside the delimiters.
    pub(crate) fn stream(&self) -> TokenStream {
        TokenStream {
            trees: self.trees().to_vec(),
        }
    }

    /// The trees inside the delimiters, for reading; a group read from the compiler is opened
    /// on the first call.
    pub(crate) fn trees(&self) -> &[TokenTree] {
        match &self.content {
            Content::Built(built) => &built.stream.trees,
            Content::Read(read) => {
                &read
                    .stream
                    .get_or_init(|| TokenStream::from(read.group.stream()))
                    .trees
            }
        }
    }

    pub(crate) fn span(&self) -> Span {
        self.spans[0]
    }

    pub(crate) fn span_open(&self) -> Span {
        self.spans[1]
    }

    pub(crate) fn span_close(&self) -> Span {
        self.spans[2]
    }

    /// Gives the group and both its delimiters the span `span`, as the compiler's groups do.
    pub(crate) fn set_span(&mut self, span: Span) {
        self.spans = [span; 3];
        self.respanned = true;
    }

    /// The compiler's group: the one it was read from, or one built around its trees.
    fn into_compiler(self) -> compiler::Group {
        let delimiter = self.delimiter;
        let mut group = match self.content {
            Content::Built(built) => match Rc::try_unwrap(built) {
                Ok(BuiltGroup { stream, written }) => written
                    .into_inner()
                    .unwrap_or_else(|| compiler::Group::new(delimiter, stream.into_compiler())),
                Err(shared) => shared
                    .written
                    .get_or_init(|| {
                        compiler::Group::new(delimiter, shared.stream.clone().into_compiler())
                    })
                    .clone(),
            },
            Content::Read(read) => match Rc::try_unwrap(read) {
                Ok(read) => read.group,
                Err(shared) => shared.group.clone(),
            },
        };
        if self.respanned {
            group.set_span(self.spans[0]);
        }
        group
    }
}

impl From<compiler::Group> for Group {
    fn from(group: compiler::Group) -> Self {
        Self {
            delimiter: group.delimiter(),
            spans: [group.span(), group.span_open(), group.span_close()],
            respanned: false,
            content: Content::Read(Rc::new(ReadGroup {
                group,
                stream: OnceCell::new(),
            })),
        }
    }
}

impl fmt::Display for Group {
    fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        fmt::Display::fmt(&self.clone().into_compiler(), formatter)
    }
}

#[cfg(test)]
mod tests {
    use super::{compiler, Group, TokenStream, TokenTree};
    use proc_macro2::{Delimiter, Ident, Span};

    fn ident(name: &str) -> TokenTree {
        TokenTree::Ident(Ident::new(name, Span::call_site()))
    }

    fn printed(tokens: TokenStream) -> String {
        compiler::TokenStream::from(tokens).to_string()
    }

    #[test]
    fn read_groups_are_written_out_as_read() {
        let source = "x (y [z, 'a], w) { #[v] u } \"s\" -> ::t";
        let tokens: TokenStream = source.parse().expect("test tokens lex");
        let expected = source.parse::<compiler::TokenStream>().unwrap().to_string();
        assert_eq!(tokens.to_string(), expected);
        let mut trees = tokens.into_iter();
        trees.next();
        let Some(TokenTree::Group(mut group)) = trees.next() else {
            panic!("the second tree is the parenthesized group");
        };
        assert_eq!(group.stream().to_string(), "y [z , 'a] , w");
        group.set_span(Span::call_site());
        assert_eq!(group.delimiter(), Delimiter::Parenthesis);
        assert_eq!(group.to_string(), "(y [z , 'a] , w)");
    }

    #[test]
    fn a_built_group_is_written_out_for_each_copy() {
        let mut inner = TokenStream::new();
        inner.extend(["a", "b", "c"].map(ident));
        let group = TokenTree::Group(Group::new(Delimiter::Bracket, inner));
        let mut tokens: TokenStream = [group.clone(), group.clone()].into_iter().collect();
        tokens.extend([TokenStream::from(group)]);
        assert_eq!(printed(tokens), "[a b c] [a b c] [a b c]");
    }
}
